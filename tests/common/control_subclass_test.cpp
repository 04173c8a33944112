#include "common/control_subclass_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pd {
namespace {

struct Seen {
  std::vector<std::string> calls;
  int disposed = 0;
};

struct Layer {
  const char* name;
  Seen* seen;
  bool swallowsClear;  // answers WM_CLEAR itself, the control never sees it
};

LRESULT Record(const SubclassNext& next, UINT msg, WPARAM wp, LPARAM lp, void* data) {
  auto* layer = static_cast<Layer*>(data);
  if (msg == WM_SETTEXT || msg == WM_CLEAR) layer->seen->calls.push_back(layer->name);
  if (msg == WM_CLEAR && layer->swallowsClear) return 7;
  if (msg == WM_GETTEXTLENGTH) return next(msg, wp, lp) + 100;  // each layer adds its part
  return next(msg, wp, lp);
}

TEST(ControlSubclass, HandlersSeeMessagesLastAddedFirstAndPassThemOnToTheControl) {
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  Seen seen;
  Layer first{"first", &seen, true}, second{"second", &seen, false};
  auto dispose = [](void* data) { ++static_cast<Layer*>(data)->seen->disposed; };
  ASSERT_TRUE(AddSubclass(edit, &Record, &first, dispose));
  ASSERT_TRUE(AddSubclass(edit, &Record, &second, dispose));

  struct Row {
    const char* label;
    UINT msg;
    const wchar_t* text;
    LRESULT want;
    std::vector<std::string> calls;
  };
  const Row rows[] = {
      {"passed on through both to the control", WM_SETTEXT, L"abc", TRUE, {"second", "first"}},
      {"each layer's answer wraps the one below", WM_GETTEXTLENGTH, nullptr, 3 + 200, {}},
      {"a layer that answers stops it there", WM_CLEAR, nullptr, 7, {"second", "first"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    seen.calls.clear();
    EXPECT_EQ(SendMessageW(edit, row.msg, 0, reinterpret_cast<LPARAM>(row.text)), row.want);
    EXPECT_EQ(seen.calls, row.calls);
  }
  wchar_t text[8] = {};
  GetWindowTextW(edit, text, 8);
  EXPECT_EQ(std::wstring(text), L"abc");

  // The control's window data belongs to the handlers: another's is left alone.
  HWND other = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(other, GWLP_USERDATA, 42);
  Layer refused{"refused", &seen, false};
  EXPECT_FALSE(AddSubclass(other, &Record, &refused, dispose));
  EXPECT_EQ(seen.disposed, 1);
  EXPECT_EQ(GetWindowLongPtrW(other, GWLP_USERDATA), 42);
  DestroyWindow(other);

  DestroyWindow(edit);
  EXPECT_EQ(seen.disposed, 3);
}

}  // namespace
}  // namespace pd

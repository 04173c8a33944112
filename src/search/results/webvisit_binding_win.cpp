#include "search/results/webvisit_binding_win.h"

#include "common/codepage.h"
#include "common/files110_win.h"
#include "common/wide_win.h"

namespace pd::search::results {

WebvisitBinding::WebvisitBinding(Text folder) : folder_(std::move(folder)) {}

bool WebvisitBinding::Bind() {
  if (module_) return true;
  Text folder = folder_.empty() ? ProgramFolderPath() : folder_;
  std::wstring path = ToWide(folder) + L"Webvisit.dll";
  UniqueModule module(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) return false;
  wide_ = reinterpret_cast<int(__stdcall*)(const wchar_t*)>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), "WebvisitW")));
  ansi_ = reinterpret_cast<int(__stdcall*)(const char*)>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), "Webvisit")));
  if (!wide_ && !ansi_) return false;  // unloaded again; the next call retries
  module_ = std::move(module);
  return true;
}

bool WebvisitBinding::Open(TextView path) {
  if (!Bind()) return false;
  std::wstring wide = ToWide(path);
  if (wide_) return wide_(wide.c_str()) == 0;
  std::string bytes = codepage::Encode(path);
  return ansi_(bytes.c_str()) == 0;
}

}  // namespace pd::search::results

#pragma once
// One owner for every kind of Windows handle: moves allowed, copies deleted, closed once.
// Each kind is a small traits type naming its invalid value and how to close it.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <utility>

namespace pd {

template <typename Traits>
class UniqueResource {
 public:
  using pointer = typename Traits::pointer;

  UniqueResource() noexcept = default;
  explicit UniqueResource(pointer p) noexcept : p_(p) {}
  ~UniqueResource() { reset(); }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  UniqueResource(UniqueResource&& o) noexcept : p_(o.release()) {}
  UniqueResource& operator=(UniqueResource&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }

  pointer get() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != Traits::invalid(); }
  pointer release() noexcept { return std::exchange(p_, Traits::invalid()); }
  void reset(pointer p = Traits::invalid()) noexcept {
    pointer old = std::exchange(p_, p);
    if (old != Traits::invalid()) Traits::close(old);
  }

 private:
  pointer p_ = Traits::invalid();
};

namespace traits {
struct Handle {  // kernel objects whose "none" is NULL: processes, threads, mutexes, events
  using pointer = HANDLE;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { CloseHandle(p); }
};
struct File {  // CreateFile and friends: "none" is INVALID_HANDLE_VALUE
  using pointer = HANDLE;
  static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(pointer p) noexcept { CloseHandle(p); }
};
struct Find {
  using pointer = HANDLE;
  static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(pointer p) noexcept { FindClose(p); }
};
struct RegKey {
  using pointer = HKEY;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { RegCloseKey(p); }
};
struct GlobalMem {
  using pointer = HGLOBAL;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { GlobalFree(p); }
};
struct Menu {
  using pointer = HMENU;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { DestroyMenu(p); }
};
struct Icon {
  using pointer = HICON;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { DestroyIcon(p); }
};
struct GdiObject {
  using pointer = HGDIOBJ;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { DeleteObject(p); }
};
struct Module {
  using pointer = HMODULE;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { FreeLibrary(p); }
};
struct Window {
  using pointer = HWND;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { DestroyWindow(p); }
};
struct Hook {
  using pointer = HHOOK;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { UnhookWindowsHookEx(p); }
};
struct CoTaskMem {
  using pointer = void*;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer p) noexcept { CoTaskMemFree(p); }
};
}  // namespace traits

using UniqueHandle = UniqueResource<traits::Handle>;
using UniqueFile = UniqueResource<traits::File>;
using UniqueFind = UniqueResource<traits::Find>;
using UniqueHkey = UniqueResource<traits::RegKey>;
using UniqueHglobal = UniqueResource<traits::GlobalMem>;
using UniqueHmenu = UniqueResource<traits::Menu>;
using UniqueHicon = UniqueResource<traits::Icon>;
using UniqueGdiObject = UniqueResource<traits::GdiObject>;
using UniqueModule = UniqueResource<traits::Module>;
using UniqueWindow = UniqueResource<traits::Window>;
using UniqueHook = UniqueResource<traits::Hook>;
using UniqueCoTaskMem = UniqueResource<traits::CoTaskMem>;

}  // namespace pd

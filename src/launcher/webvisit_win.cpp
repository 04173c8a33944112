#define WEBVISIT_BUILD
#include "launcher/webvisit.h"

#include <windows.h>
#include <shellapi.h>

#include "launcher/webvisit_result.h"

WEBVISIT_API int __stdcall Webvisit(const char* path) {
  HINSTANCE r = ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
  return pd::WebvisitResultOf(reinterpret_cast<std::intptr_t>(r));
}

WEBVISIT_API int __stdcall WebvisitW(const wchar_t* path) {
  HINSTANCE r = ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
  return pd::WebvisitResultOf(reinterpret_cast<std::intptr_t>(r));
}

#include "common/long_path_win.h"

#include <windows.h>

#include "common/wide_win.h"

namespace pd {

std::wstring ExtendedPath(TextView path) {
  std::wstring p = ToWide(path);
  // Leave room for "\*" and for a file name of 12 characters, as FindFirstFile needs.
  if (p.size() < MAX_PATH - 14) return p;
  if (p.rfind(L"\\\\?\\", 0) == 0) return p;
  for (auto& c : p)
    if (c == L'/') c = L'\\';
  DWORD need = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
  if (need) {
    std::wstring full(need, L'\0');
    DWORD got = GetFullPathNameW(p.c_str(), need, full.data(), nullptr);
    if (got && got < need) {
      full.resize(got);
      p = std::move(full);
    }
  }
  if (p.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + p.substr(2);
  return L"\\\\?\\" + p;
}

}  // namespace pd

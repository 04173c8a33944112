#include "common/long_path_win.h"

#include <windows.h>

#include "common/paths.h"
#include "common/wide_win.h"

namespace pd {

namespace {

std::wstring FullPath(const wchar_t* path) {
  DWORD need = GetFullPathNameW(path, 0, nullptr, nullptr);
  if (!need) return {};
  std::wstring full(need, L'\0');
  DWORD got = GetFullPathNameW(path, need, full.data(), nullptr);
  if (!got || got >= need) return {};
  full.resize(got);
  return full;
}

// "C:\..." : a drive letter, a colon and a separator.
bool DriveRooted(std::wstring_view p) {
  return HasDriveLetter(AsText(p)) && p.size() >= 3 && p[2] == L'\\';
}

}  // namespace

std::wstring VerbatimPath(TextView path) {
  std::wstring p = ToWide(path);
  for (auto& c : p)
    if (c == L'/') c = L'\\';
  if (p.rfind(L"\\\\?\\", 0) == 0 || p.rfind(L"\\\\.\\", 0) == 0) return ToWide(path);
  std::wstring out;
  std::size_t rest = 0;
  if (p.rfind(L"\\\\", 0) == 0) {
    // \\server\share: both stay, the rest is names.
    std::size_t server = p.find(L'\\', 2);
    if (server == std::wstring::npos || server == 2) return p;
    std::size_t share = p.find(L'\\', server + 1);
    if (share == std::wstring::npos) share = p.size();
    if (share == server + 1) return p;
    out = L"\\\\?\\UNC\\" + p.substr(2, share - 2);
    rest = share;
  } else if (DriveRooted(p)) {
    out = L"\\\\?\\" + p.substr(0, 2);
    rest = 2;
  } else {
    // Relative to the current folder, to a drive's current folder ("D:name") or to the
    // current drive ("\name"): only that start is made absolute by the system.
    std::wstring base;
    if (HasDriveLetter(AsText(p))) {
      base = FullPath(p.substr(0, 2).c_str());
      rest = 2;
    } else {
      base = FullPath(p.rfind(L'\\', 0) == 0 ? L"\\" : L".");
    }
    bool driveStart = DriveRooted(base);
    bool shareStart = base.rfind(L"\\\\", 0) == 0 && base.rfind(L"\\\\?\\", 0) != 0 &&
                      base.rfind(L"\\\\.\\", 0) != 0;
    if (!driveStart && !shareStart) return p;  // no start this can build on
    return VerbatimPath(AsText(base + L"\\" + p.substr(rest)));
  }
  const std::size_t root = out.size();
  std::size_t i = rest;
  while (i <= p.size()) {
    std::size_t end = p.find(L'\\', i);
    if (end == std::wstring::npos) end = p.size();
    std::wstring_view name(p.data() + i, end - i);
    if (name == L"..") {
      std::size_t cut = out.rfind(L'\\');
      if (out.size() > root && cut != std::wstring::npos && cut >= root) out.resize(cut);
    } else if (!name.empty() && name != L".") {
      out += L'\\';
      out += name;
    }
    i = end + 1;
  }
  if (out.size() == root) out += L'\\';
  return out;
}

}  // namespace pd

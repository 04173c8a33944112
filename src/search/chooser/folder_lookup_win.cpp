#include "search/chooser/folder_lookup_win.h"

#include <windows.h>

#include <algorithm>

#include "common/handle_win.h"
#include "common/wide_win.h"
#include "search/chooser/chooser_rules.h"

namespace pd::search::chooser {

namespace {

// The remote name of a network drive, from mpr.dll. It is no system library that Windows
// always takes from System32, so it is loaded from there by hand, and only when asked:
// a copy beside the program (say, in a download folder) is never used.
bool NetworkConnection(const wchar_t* local, wchar_t* remote, DWORD length) {
  using WNetGetConnectionFn = DWORD(WINAPI*)(LPCWSTR, LPWSTR, LPDWORD);
  static const auto getConnection = [] {
    HMODULE mpr = LoadLibraryExW(L"mpr.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return mpr ? reinterpret_cast<WNetGetConnectionFn>(
                     reinterpret_cast<void*>(GetProcAddress(mpr, "WNetGetConnectionW")))
               : nullptr;
  }();
  return getConnection && getConnection(local, remote, &length) == NO_ERROR;
}

// The folder's entries, or nothing when it can't be listed. An empty root is listable.
template <typename Visit>
bool EnumerateFolder(const std::wstring& folder, Visit visit) {
  std::wstring pattern = ToWide(chooser::JoinPath(AsText(folder), u"*"));
  WIN32_FIND_DATAW record;
  UniqueFind find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &record,
                                   FindExSearchNameMatch, nullptr, 0));
  if (!find) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  do visit(record);
  while (FindNextFileW(find.get(), &record));
  return true;
}

}  // namespace

std::optional<Text> ResolveListableFolder(TextView text) {
  if (text.empty()) return std::nullopt;
  std::wstring wide = ToWide(text);
  // "c: [label]" names the drive alone: its current folder.
  if (auto letter = chooser::DriveOnlyLetter(text)) wide = {static_cast<wchar_t>(*letter), L':'};
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring full(needed, L'\0');
  DWORD n = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (n == 0 || n >= needed) return std::nullopt;
  full.resize(n);
  Text path = chooser::WithoutFinalSeparator(AsText(full));
  DWORD attributes = GetFileAttributesW(AsWide(path).data());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  if (!EnumerateFolder(ToWide(path), [](const WIN32_FIND_DATAW&) {})) return std::nullopt;
  return path;
}

std::optional<std::vector<Text>> ListSubfolders(TextView folder) {
  std::vector<Text> names;
  bool listed = EnumerateFolder(ToWide(folder), [&](const WIN32_FIND_DATAW& record) {
    if (!(record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    std::wstring_view name(record.cFileName);
    if (name == L"." || name == L"..") return;
    names.push_back(ToText(name));
  });
  if (!listed) return std::nullopt;
  std::stable_sort(names.begin(), names.end(), [](const Text& a, const Text& b) {
    return CompareStringOrdinal(AsWide(a).data(), static_cast<int>(a.size()), AsWide(b).data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
  });
  return names;
}

std::vector<DriveEntry> ListDrives() {
  std::vector<DriveEntry> drives;
  DWORD mask = GetLogicalDrives();
  // A drive without a disk must not bring up the system's "insert a disk" box.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    char16_t letter = static_cast<char16_t>(u'a' + i);
    Text caption{letter, u':'};
    wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
    UINT type = GetDriveTypeW(root);
    // Removable drives are not asked: reading them may wait for the hardware.
    if (type != DRIVE_REMOVABLE) {
      wchar_t volume[MAX_PATH + 1] = {};
      if (type == DRIVE_REMOTE) {
        DWORD length = MAX_PATH + 1;
        wchar_t local[] = {root[0], L':', L'\0'};
        if (!NetworkConnection(local, volume, length)) volume[0] = L'\0';
      } else if (!GetVolumeInformationW(root, volume, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                        nullptr, 0)) {
        volume[0] = L'\0';
      }
      if (volume[0]) caption += u" [" + ToText(volume) + u"]";
    }
    drives.push_back({letter, caption});
  }
  SetErrorMode(oldMode);
  return drives;
}

}  // namespace pd::search::chooser

#include "common/atomic_file_win.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <string>

#include "common/handle_win.h"
#include "common/long_path_win.h"
#include "common/wide_win.h"

namespace pd {

namespace {

// What the new file takes over from the old one; the rest (read-only, compressed,
// encrypted) is not set this way or is refused before.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Another program (a virus scanner, an indexer) may hold a file for a moment.
constexpr int kPlaceTries = 10;
constexpr DWORD kPlacePauseMs = 100;

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The file that path names, links followed, so that a symbolic link is written through
// and stays a link; path itself when nothing is there yet (or the system can't say).
std::wstring FinalTarget(const std::wstring& path) {
  UniqueFile h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) return path;
  for (DWORD volume : {DWORD{VOLUME_NAME_DOS}, DWORD{VOLUME_NAME_GUID}}) {
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
      DWORD n = GetFinalPathNameByHandleW(h.get(), out.data(), static_cast<DWORD>(out.size()),
                                          FILE_NAME_NORMALIZED | volume);
      if (n == 0) break;
      if (n < out.size()) {
        out.resize(n);
        return out;
      }
      out.resize(n);  // n is the size needed
    }
  }
  return path;
}

// A short name that no other file in folder has: the target's own name may already be
// near the longest a name can be. "~pd" keeps it apart from the "pdr*.tmp" files that
// start-up clears from the temporary folder.
std::wstring SiblingName(const std::wstring& folder) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    unsigned mix = static_cast<unsigned>(now.QuadPart ^ (now.QuadPart >> 32));
    mix = (mix ^ (GetCurrentProcessId() * 2654435761u)) + counter.fetch_add(1) * 40503u;
    wchar_t name[16];
    std::swprintf(name, 16, L"~pd%08x.tmp", mix);
    std::wstring path = folder + L"\\" + name;
    if (!Exists(path)) return path;
  }
}

// A new, empty file in folder, with the attributes the target has.
UniqueFile CreateSiblingFile(const std::wstring& folder, DWORD attributes, std::wstring& siblingPath) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    siblingPath = SiblingName(folder);
    UniqueFile f(CreateFileW(siblingPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f) return f;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  siblingPath.clear();
  return UniqueFile();
}

bool Busy(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// One try at putting the written file in the target's place; the old content is there
// until the new one takes over. ReplaceFileW keeps the old file's identity (its ACL,
// streams, attributes); where it fails (a new target, Wine, some file systems) the new file
// is moved over the old one. ReplaceFileW may have moved the old file to the backup name
// when it fails: it goes back. False with the last error set when the file is not in place.
bool PutInPlace(const std::wstring& written, const std::wstring& target, const std::wstring& backup) {
  if (Exists(target)) {
    if (ReplaceFileW(target.c_str(), written.c_str(), backup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr)) {
      DeleteFileW(backup.c_str());
      return true;
    }
    DWORD error = GetLastError();
    if (Exists(backup)) {
      if (Exists(target)) {
        DeleteFileW(backup.c_str());
      } else if (!MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);  // the old file is safe, renamed
        return false;
      }
    }
    if (!Exists(written)) {  // gone, though not in place: nothing more to try with it
      SetLastError(error);
      return false;
    }
  }
  // A read-only target, or one held open without sharing, refuses.
  return MoveFileExW(written.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace

bool ReplaceFileBytes(TextView given, std::string_view bytes) {
  return ReplaceFileWith(given, [bytes](const ByteWriter& write) { return write(bytes); });
}

bool ReplaceFileWith(TextView given, const std::function<bool(const ByteWriter& write)>& produce) {
  if (given.empty()) return false;
  std::wstring target = FinalTarget(VerbatimPath(given));
  // A read-only file or a folder is not ours to replace (not every file system refuses).
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  DWORD kept = attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & kKeptAttributes;
  std::size_t sep = target.rfind(L'\\');
  if (sep == std::wstring::npos) return false;
  std::wstring folder = target.substr(0, sep);
  std::wstring sibling;
  bool written = false;
  {
    UniqueFile file = CreateSiblingFile(folder, kept, sibling);
    if (!file) return false;
    HANDLE h = file.get();
    written = produce([h](std::string_view bytes) { return WriteAll(h, bytes); }) &&
              FlushFileBuffers(h);
  }  // closed before it is moved
  if (written) {
    std::wstring backup = SiblingName(folder);
    for (int attempt = 1;; ++attempt) {
      if (PutInPlace(sibling, target, backup)) {
        // The move carries the new file's attributes; make sure the old ones hold.
        DWORD now = GetFileAttributesW(target.c_str());
        if (now != INVALID_FILE_ATTRIBUTES && (now & kKeptAttributes) != kept) {
          DWORD set = (now & (FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY)) | kept;
          SetFileAttributesW(target.c_str(), set ? set : FILE_ATTRIBUTE_NORMAL);
        }
        return true;
      }
      if (attempt == kPlaceTries || !Busy(GetLastError()) || !Exists(sibling)) break;
      Sleep(kPlacePauseMs);
    }
  }
  DeleteFileW(sibling.c_str());
  return false;
}

}  // namespace pd

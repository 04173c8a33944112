// The Windows file system's folder identity: from the 128-bit file ID or the older 64-bit
// index, from the numbers listings give, and on real folders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/engine/file_system_win.h"

namespace pd::search::engine::test {
namespace {

FILE_ID_INFO IdInfo(ULONGLONG volume, const unsigned char (&bytes)[16]) {
  FILE_ID_INFO info{};
  info.VolumeSerialNumber = volume;
  std::memcpy(info.FileId.Identifier, bytes, 16);
  return info;
}

TEST(FolderIdentity, FromTheFileId) {
  struct Row {
    const char* label;
    FILE_ID_INFO info;
    bool known;
    FolderId id;
  };
  const Row rows[] = {
      {"zero id is unknown", IdInfo(0x1234, {}), false, {}},
      {"zero id on volume zero is unknown", IdInfo(0, {}), false, {}},
      {"64-bit id", IdInfo(0x1122334455667788ull, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}),
       true, {0x1122334455667788ull, 0x0807060504030201ull, 0}},
      {"high half only (ReFS)", IdInfo(7, {0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0, 0, 0, 0, 0, 0, 0xBB}),
       true, {7, 0, 0xBB000000000000AAull}},
      {"both halves", IdInfo(9, {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}), true, {9, 1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FolderId got{0xDEAD, 0xBEEF, 0xF00D};
    EXPECT_EQ(FolderIdFromFileIdInfo(row.info, got), row.known);
    if (row.known) {
      EXPECT_EQ(got, row.id);
    }
  }
}

TEST(FolderIdentity, FromTheFileIndex) {
  struct Row {
    const char* label;
    DWORD volume, high, low;
    bool known;
    FolderId id;
  };
  const Row rows[] = {
      {"zero index is unknown", 0x55, 0, 0, false, {}},
      {"low part", 0x55, 0, 0x10, true, {0x55, 0x10, 0}},
      {"high part", 0x55, 0x3, 0, true, {0x55, 0x300000000ull, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    BY_HANDLE_FILE_INFORMATION info{};
    info.dwVolumeSerialNumber = row.volume;
    info.nFileIndexHigh = row.high;
    info.nFileIndexLow = row.low;
    FolderId got{0xDEAD, 0xBEEF, 0xF00D};
    EXPECT_EQ(FolderIdFromHandleInfo(info, got), row.known);
    if (row.known) {
      EXPECT_EQ(got, row.id);
    }
  }
}

TEST(FolderIdentity, AListedNumberIsLaidOutAsTheIdentityIs) {
  struct Row {
    const char* label;
    unsigned char bytes[16];
    bool known;
  };
  const Row rows[] = {
      {"zero is none", {}, false},
      {"all ones is none",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF},
       false},
      {"64-bit number", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, true},
      {"high half only", {0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0, 0, 0, 0, 0, 0, 0xBB}, true},
      {"low half all ones", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FILE_ID_128 listed;
    std::memcpy(listed.Identifier, row.bytes, 16);
    const FileNumber n = FileNumberFromListing(listed);
    EXPECT_EQ(n.Known(), row.known);
    FolderId id;
    if (row.known && FolderIdFromFileIdInfo(IdInfo(3, row.bytes), id)) {
      EXPECT_EQ(n, (FileNumber{id.file, id.fileHigh})) << "as the identity of the same file";
    }
  }
  struct Row64 {
    const char* label;
    LONGLONG listed;
    FileNumber want;
  };
  const Row64 rows64[] = {
      {"zero is none", 0, {}},
      {"all ones is none", -1, {}},
      {"a number", 0x0005000000000010, {0x0005000000000010ull, 0}},
  };
  for (const Row64& row : rows64) {
    SCOPED_TRACE(row.label);
    LARGE_INTEGER listed;
    listed.QuadPart = row.listed;
    EXPECT_EQ(FileNumberFromListing(listed), row.want);
  }
}

TEST(FolderIdentity, OnlyAPlainFolderHasItsListedNumberForIdentity) {
  const FileNumber drives[] = {{2, 0}, {0x1234, 0}};
  struct Row {
    const char* label;
    DWORD attributes;
    FileNumber listed;
    bool given;               // among those drive roots
    bool givenWithoutDrives;  // with none
  };
  const Row rows[] = {
      {"folder", FILE_ATTRIBUTE_DIRECTORY, {0x55, 0}, true, true},
      {"hidden system folder",
       FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, {0x55, 7}, true,
       true},
      {"link, junction or mount point", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT,
       {0x55, 0}, false, false},
      {"file", FILE_ATTRIBUTE_ARCHIVE, {0x55, 0}, false, false},
      {"link to a file", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, {0x55, 0}, false,
       false},
      {"the root of a drive", FILE_ATTRIBUTE_DIRECTORY, {0x1234, 0}, false, true},
      {"a drive root's low half, another high half", FILE_ATTRIBUTE_DIRECTORY, {0x1234, 1}, true,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(NumberForIdentity(row.attributes, row.listed, drives),
              row.given ? row.listed : FileNumber{});
    EXPECT_EQ(NumberForIdentity(row.attributes, row.listed, {}),
              row.givenWithoutDrives ? row.listed : FileNumber{});
  }
}

Text AsPath(const std::wstring& w) { return Text(w.begin(), w.end()); }

// Every subfolder the folder's listing gives a number for is, asked for its identity, the
// listed folder's volume with that number; and the listing's own entry gives the folder's
// number. How many subfolders had a number.
int ExpectListedNumbersAreIdentities(const Text& folder) {
  FileSystem& fs = SystemFileSystem();
  PackedListing listing;
  FolderId id;
  bool known = false;
  EXPECT_TRUE(fs.ListIdentified(folder, listing, id, known));
  EXPECT_TRUE(known);
  FolderId asked;
  EXPECT_TRUE(fs.Identify(folder, asked));
  EXPECT_EQ(id, asked) << "identified with the listing as alone";
  EXPECT_EQ(listing.folderNumbers.size(), listing.folders.size());
  if (listing.self.Known()) {
    EXPECT_EQ(listing.self, (FileNumber{id.file, id.fileHigh})) << "its own entry";
  }
  int numbered = 0;
  for (std::size_t i = 0; i < listing.folders.size() && i < listing.folderNumbers.size(); ++i) {
    const FileNumber n = listing.folderNumbers[listing.folders.AddedAt(i)];
    if (!n.Known()) continue;
    ++numbered;
    Text sub = folder;
    sub += u'\\';
    sub += listing.folders[i];
    SCOPED_TRACE(ToUtf8(sub));
    FolderId subId;
    EXPECT_TRUE(fs.Identify(sub, subId));
    EXPECT_EQ(subId, (FolderId{id.volume, n.low, n.high}));
  }
  return numbered;
}

TEST(FolderIdentity, ListedNumbersOfRealFoldersAreTheirIdentities) {
  wchar_t temp[MAX_PATH + 1] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  const std::wstring base =
      std::wstring(temp) + L"pd_listed_numbers_" + std::to_wstring(GetCurrentProcessId());
  const std::wstring folders[] = {base, base + L"\\a", base + L"\\b", base + L"\\b\\c"};
  for (const auto& f : folders) ASSERT_TRUE(CreateDirectoryW(f.c_str(), nullptr));
  HANDLE file = CreateFileW((base + L"\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  const int top = ExpectListedNumbersAreIdentities(AsPath(base));
  const int inB = ExpectListedNumbersAreIdentities(AsPath(base + L"\\b"));
  PackedListing listing;
  const bool listed = SystemFileSystem().ListPacked(AsPath(base), listing);
  DeleteFileW((base + L"\\file.txt").c_str());
  for (auto f = std::rbegin(folders); f != std::rend(folders); ++f) RemoveDirectoryW(f->c_str());
  ASSERT_TRUE(listed);
  // NTFS and Wine both number their folders in listings.
  EXPECT_EQ(top, 2);
  EXPECT_EQ(inB, 1);
  EXPECT_TRUE(listing.self.Known());
  EXPECT_EQ(listing.folders.size(), 2u);
  ASSERT_EQ(listing.files.size(), 1u);
  EXPECT_EQ(Text(listing.files[0]), u"file.txt");
}

// Under Wine each drive letter has a volume serial of its own, and the root of drive C
// (the prefix's drive_c) lists as a plain folder of the folder that holds it, seen through
// drive Z: its listed number must not be taken with its parent's volume.
TEST(FolderIdentity, UnderWineTheRootOfADriveInsideAnotherIsNotTakenForItsParentsVolume) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  auto unixName = kernel32 ? reinterpret_cast<UnixName>(reinterpret_cast<void*>(
                                 GetProcAddress(kernel32, "wine_get_unix_file_name")))
                           : nullptr;
  if (!unixName) GTEST_SKIP() << "not under Wine";
  char* root = unixName(L"C:\\");
  ASSERT_NE(root, nullptr);
  std::string unix = root;
  HeapFree(GetProcessHeap(), 0, root);
  while (unix.size() > 1 && unix.back() == '/') unix.pop_back();
  // Wine names the root through the prefix's link to it: the prefix holds the root.
  const std::string viaLink = "/dosdevices/c:";
  const bool throughLink = unix.size() > viaLink.size() &&
                           unix.compare(unix.size() - viaLink.size(), viaLink.size(), viaLink) == 0;
  const std::string holder = throughLink ? unix.substr(0, unix.size() - viaLink.size())
                                         : unix.substr(0, unix.rfind('/'));
  SCOPED_TRACE(holder);
  std::wstring holderPath = L"Z:";
  for (char c : holder) holderPath += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  FileSystem& fs = SystemFileSystem();
  FolderId driveC;
  ASSERT_TRUE(fs.Identify(u"C:\\", driveC));
  PackedListing listing;
  ASSERT_TRUE(fs.ListPacked(AsPath(holderPath), listing));
  bool holds = false;
  for (std::size_t i = 0; i < listing.folders.size(); ++i) {
    FolderId id;
    holds = holds || (fs.Identify(AsPath(holderPath + L"\\") + Text(listing.folders[i]), id) &&
                      id == driveC);
  }
  ASSERT_TRUE(holds) << "drive C's root among the folders listed";
  ExpectListedNumbersAreIdentities(AsPath(holderPath));
}

TEST(FolderIdentity, WhatCantBeListedIsNotListed) {
  wchar_t temp[MAX_PATH + 1] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  const std::wstring base =
      std::wstring(temp) + L"pd_not_listed_" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((base + L"\\empty").c_str(), nullptr));
  HANDLE file = CreateFileW((base + L"\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  struct Row {
    const char* label;
    std::wstring path;
    bool listed;
  };
  const Row rows[] = {
      {"an empty folder", base + L"\\empty", true},
      {"a file", base + L"\\file.txt", false},
      {"nothing", base + L"\\missing", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    PackedListing packed;
    packed.files.push_back(u"left over");
    EXPECT_EQ(SystemFileSystem().ListPacked(AsPath(row.path), packed), row.listed);
    EXPECT_TRUE(packed.files.empty() && packed.folders.empty());
    FolderId id;
    bool known = false;
    EXPECT_EQ(SystemFileSystem().ListIdentified(AsPath(row.path), packed, id, known), row.listed);
    if (row.listed) {
      EXPECT_TRUE(known);
    }
  }
  DeleteFileW((base + L"\\file.txt").c_str());
  RemoveDirectoryW((base + L"\\empty").c_str());
  RemoveDirectoryW(base.c_str());
}

TEST(FolderIdentity, RealFolders) {
  wchar_t temp[MAX_PATH + 1] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  std::wstring base = std::wstring(temp) + L"pd_folder_id_" + std::to_wstring(GetCurrentProcessId());
  std::wstring a = base + L"_a", b = base + L"_b";
  ASSERT_TRUE(CreateDirectoryW(a.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(b.c_str(), nullptr));
  auto text = [](const std::wstring& w) { return Text(w.begin(), w.end()); };
  FileSystem& fs = SystemFileSystem();
  FolderId idA, idA2, idB, none;
  bool knownA = fs.Identify(text(a), idA);
  bool knownA2 = fs.Identify(text(a + L"\\.\\"), idA2);
  bool knownB = fs.Identify(text(b), idB);
  bool knownNone = fs.Identify(text(base + L"_missing"), none);
  RemoveDirectoryW(a.c_str());
  RemoveDirectoryW(b.c_str());
  ASSERT_TRUE(knownA && knownA2 && knownB);
  EXPECT_EQ(idA, idA2) << "one folder by two paths";
  EXPECT_NE(idA, idB);
  EXPECT_FALSE(knownNone);
}

}  // namespace
}  // namespace pd::search::engine::test

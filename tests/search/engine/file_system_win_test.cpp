// The Windows file system's folder identity: from the 128-bit file ID or the older 64-bit
// index, and on real folders.
#include <gtest/gtest.h>

#include <cstring>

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

// What Pindrake.exe says of itself: its version resource and its manifest carry the
// project's version, the same one the about box shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/handle_win.h"
#include "common/version.h"
#include "support/pindrake_process_win.h"

namespace pd {
namespace {

using test::PindrakeExe;

// GetFileVersionInfoW copies the resource into info, and VerQueryValueW hands back pointers into
// that buffer, so info must outlive fixed and value.
TEST(PindrakeExeVersion, FixedAndStringVersionsAreTheProjectsVersion) {
  std::wstring exe = PindrakeExe();
  ASSERT_FALSE(exe.empty()) << "PINDRAKE_EXE names the program under test";
  DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
  ASSERT_NE(size, 0u) << "no version resource";
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof *fixed);
  const DWORD high = MAKELONG(PD_VERSION_MINOR, PD_VERSION_MAJOR);
  const DWORD low = MAKELONG(PD_VERSION_BUILD, PD_VERSION_PATCH);
  struct Number {
    const char* label;
    DWORD got, want;
  };
  // Rows are checked with EXPECT under their own label, so one wrong number does not hide the
  // others.
  for (const Number& row : {Number{"file version, high", fixed->dwFileVersionMS, high},
                            Number{"file version, low", fixed->dwFileVersionLS, low},
                            Number{"product version, high", fixed->dwProductVersionMS, high},
                            Number{"product version, low", fixed->dwProductVersionLS, low}}) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.got, row.want);
  }

  for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
    SCOPED_TRACE(testing::Message() << "string " << name);
    // The key is language 0x0411, Japanese, followed by code page 0x04B0, Unicode. The query finds
    // the strings only under a block with this key.
    std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
    wchar_t* value = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
    // The narrow string is widened char by char below, which gives the right text only while the
    // version is plain ASCII.
    const std::string want = PD_FILE_VERSION_STRING;
    EXPECT_EQ(std::wstring(value), std::wstring(want.begin(), want.end()));
  }
}

TEST(PindrakeExeVersion, ManifestNamesTheProgramWithTheProjectsVersion) {
  std::wstring exe = PindrakeExe();
  ASSERT_FALSE(exe.empty()) << "PINDRAKE_EXE names the program under test";
  // Loaded as data, the program is mapped without running its code, and its resources can still be
  // found.
  UniqueModule image(
      LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(image.get());
  HRSRC found = FindResourceW(image.get(), MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_MANIFEST));
  ASSERT_TRUE(found) << "no manifest";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(image.get(), found)));
  ASSERT_TRUE(bytes);
  // Resource bytes need not end in a null, so the length comes from SizeofResource.
  std::string manifest(bytes, SizeofResource(image.get(), found));
  EXPECT_NE(manifest.find("name=\"VORLEN.Pindrake\" version=\"" PD_FILE_VERSION_STRING "\""),
            std::string::npos)
      << manifest;
}

}  // namespace
}  // namespace pd

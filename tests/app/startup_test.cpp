// Start-up makes the program's thread a UI thread: COM apartment-threaded with OLE, before
// any window (the editor, the shell's "open") needs it.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <thread>

#include "app/startup_win.h"

namespace pd {
namespace {

struct ComState {
  bool initialised = false;
  HRESULT apartment = E_FAIL;  // CoInitializeEx(apartment-threaded) afterwards
  HRESULT multi = E_FAIL;      // CoInitializeEx(multithreaded) afterwards
  HRESULT ole = E_FAIL;        // OleInitialize afterwards, as the editor calls it
};

// On a fresh thread, so that the test program's own thread is not changed.
ComState OnNewThread(bool initialise) {
  ComState s;
  std::thread([&] {
    if (initialise) s.initialised = InitializeUiThread();
    s.apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    s.multi = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    s.ole = OleInitialize(nullptr);
  }).join();
  return s;
}

TEST(Startup, InitializeUiThreadSetsUpApartmentThreadedCom) {
  struct Row {
    const char* label;
    bool initialise;
    HRESULT apartment, multi;
  };
  const Row rows[] = {
      {"without it, COM is not set up yet", false, S_OK, RPC_E_CHANGED_MODE},
      {"after it, COM is there, apartment-threaded", true, S_FALSE, RPC_E_CHANGED_MODE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ComState s = OnNewThread(row.initialise);
    EXPECT_EQ(s.initialised, row.initialise);
    EXPECT_EQ(s.apartment, row.apartment);
    EXPECT_EQ(s.multi, row.multi);
    EXPECT_TRUE(SUCCEEDED(s.ole)) << "the editor's own OleInitialize must still succeed";
  }
}

TEST(Startup, InitializeUiThreadSetsUpOle) {
  HRESULT ole = E_FAIL;
  std::thread([&] {
    ASSERT_TRUE(InitializeUiThread());
    ole = OleInitialize(nullptr);  // OLE itself already set up: S_FALSE
  }).join();
  EXPECT_EQ(ole, S_FALSE);
}

// A library planted beside the program is not loaded by its bare name, only by its path.
TEST(Startup, LibrariesByNameComeOnlyFromTheSystemFolder) {
  wchar_t exe[MAX_PATH] = {}, system[MAX_PATH] = {};
  ASSERT_TRUE(GetModuleFileNameW(nullptr, exe, MAX_PATH));
  ASSERT_TRUE(GetSystemDirectoryW(system, MAX_PATH));
  std::wstring planted(exe);
  planted = planted.substr(0, planted.find_last_of(L'\\') + 1) + L"pdplanted.dll";
  ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), planted.c_str(), FALSE));
  RestrictLibrarySearch();
  HMODULE byName = LoadLibraryW(L"pdplanted.dll");
  EXPECT_EQ(byName, nullptr) << "loaded from the program's folder";
  if (byName) FreeLibrary(byName);
  HMODULE byPath = LoadLibraryW(planted.c_str());
  EXPECT_NE(byPath, nullptr);
  if (byPath) FreeLibrary(byPath);
  DeleteFileW(planted.c_str());
}

}  // namespace
}  // namespace pd

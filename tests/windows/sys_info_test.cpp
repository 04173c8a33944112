// Finding and starting the system information tool, on the real registry.
#include "windows/sys_info_win.h"

#include <aclapi.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "common/dialogs_win.h"
#include "common/process_win.h"
#include "common/wide_win.h"
#include "support/dialog_driver.h"
#include "support/verified_input_win.h"
#include "windows/frm_about_wnd.h"
#include "support/test_folder.h"

namespace pd {
namespace {

using test::DialogDriver;
using test::TestFolder;

// The two places hold different things: the PATH value here is the full path of the tool, while
// the MSINFO value of the key below is a folder to which the tool's file name is added.
constexpr wchar_t kPathKey[] = L"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr wchar_t kFolderKey[] = L"SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr wchar_t kUnavailable[] = L"現時点ではｼｽﾃﾑ情報を使用できません";

// One registry value that a test changes; put back as it was afterwards.
class SavedValue {
 public:
  // Reads the present state at once, so it has to be made before the test changes the value. A
  // missing key and a missing value are kept apart, because each is undone differently.
  SavedValue(HKEY root, std::wstring key, std::wstring name)
      : root_(root), key_(std::move(key)), name_(std::move(name)) {
    HKEY k = nullptr;
    keyExisted_ = RegOpenKeyExW(root_, key_.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS;
    // Closes the key at the end of the constructor; later calls name the key by its path and need
    // no handle.
    UniqueHkey owned(k);
    DWORD size = 0;
    // Asked twice: first for type and size, then for the bytes into a buffer of that size. If
    // either call fails, valueExisted_ stays false and the destructor deletes the value. The type
    // is kept so that the bytes go back as what they were.
    if (keyExisted_ && RegQueryValueExW(k, name_.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      data_.resize(size);
      valueExisted_ = RegQueryValueExW(k, name_.c_str(), nullptr, &type_, data_.data(), &size) ==
                      ERROR_SUCCESS;
    }
  }
  ~SavedValue() {
    if (valueExisted_)
      RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), type_, data_.data(),
                      static_cast<DWORD>(data_.size()));
    else
      RegDeleteKeyValueW(root_, key_.c_str(), name_.c_str());
    // Comes after the value is gone: a key found missing at the start is removed again, unless it
    // has subkeys, which RegDeleteKeyW refuses to delete.
    if (!keyExisted_) RegDeleteKeyW(root_, key_.c_str());
  }
  // RegSetKeyValueW creates the key if it is missing. The size is in bytes, and the type is free,
  // so that a test can store a value of the wrong kind.
  bool Set(DWORD type, const void* data, DWORD size) {
    return RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), type, data, size) == ERROR_SUCCESS;
  }
  bool SetString(const std::wstring& s) {
    // Counts the closing NUL, as REG_SZ data should: "x" is stored as 4 bytes.
    return Set(REG_SZ, s.c_str(), static_cast<DWORD>((s.size() + 1) * sizeof(wchar_t)));
  }
  void Remove() { RegDeleteKeyValueW(root_, key_.c_str(), name_.c_str()); }

 private:
  HKEY root_;
  std::wstring key_, name_;
  bool keyExisted_ = false, valueExisted_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};

// A key of the test's own under HKCU, removed with its values.
class OwnKey {
 public:
  // The process id keeps two test runs at the same time out of each other's key. If the key cannot
  // be made the handle stays null, which the tests check first.
  OwnKey() : path_(L"Software\\Pindrake tests\\" + std::to_wstring(GetCurrentProcessId())) {
    HKEY k = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                    nullptr);
    key_.reset(k);
  }
  ~OwnKey() {
    // The handle is closed before its key is deleted. The tree goes first, then the shared parent,
    // which RegDeleteKeyW leaves alone while another run still has its key under it.
    key_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Pindrake tests");
  }
  HKEY get() const { return key_.get(); }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  UniqueHkey key_;
};

// Stores values of several types and lengths, then reads each one back. The return value and the
// text are separate results: a value of an unsupported type reads as true and leaves the text
// alone, while a missing or too long one gives false and empties it.
TEST(GetKeyValue, ReadsStringsAndNumbersWithinTheirSize) {
  OwnKey own;
  ASSERT_NE(own.get(), nullptr);
  auto put = [&](const wchar_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetValueExW(own.get(), name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
  };
  std::wstring path = L"C:\\Program Files\\日本 \u0905\\MSINFO32.EXE";
  put(L"string", REG_SZ, path.c_str(), static_cast<DWORD>((path.size() + 1) * 2));
  // Six bytes hold just "abc". A reader that trusted the data to end with a NUL would run on past
  // it.
  put(L"no NUL", REG_SZ, L"abcXYZ", 3 * 2);  // stored without its end and past it
  DWORD number = 4096;
  put(L"number", REG_DWORD, &number, sizeof number);
  // Taken for a string these bytes would read "ab", so a reader that ignored the type would be
  // found out.
  BYTE binary[] = {'a', 0, 'b', 0, 0, 0};
  put(L"binary", REG_BINARY, binary, sizeof binary);
  put(L"expand", REG_EXPAND_SZ, L"%x%", 8);
  // Either side of the limit of 1024 characters with the NUL: 1023 f's and a NUL are 2048 bytes
  // and fit, 1024 g's and a NUL are 2050 and do not.
  std::wstring fits(1023, L'f'), tooLong(1024, L'g');
  put(L"fits", REG_SZ, fits.c_str(), static_cast<DWORD>((fits.size() + 1) * 2));
  put(L"too long", REG_SZ, tooLong.c_str(), static_cast<DWORD>((tooLong.size() + 1) * 2));
  put(L"fits, no NUL", REG_SZ, fits.c_str(), static_cast<DWORD>(fits.size() * 2));

  struct Row {
    const char* label;
    std::wstring key, name;
    bool read;
    std::wstring value;  // KeyVal afterwards; it held "before"
  };
  const std::wstring key = own.path();
  const Row rows[] = {
      {"a string", key, L"string", true, path},
      {"a string without its NUL", key, L"no NUL", true, L"abc"},
      {"a number as its decimal text", key, L"number", true, L"4096"},
      {"another type leaves KeyVal", key, L"binary", true, L"before"},
      {"an expandable string is another type", key, L"expand", true, L"before"},
      {"1023 characters and a NUL fit", key, L"fits", true, fits},
      {"1024 characters and a NUL do not", key, L"too long", false, L""},
      {"1023 characters without a NUL", key, L"fits, no NUL", true, fits},
      {"a missing value", key, L"none", false, L""},
      {"a missing key", key + L"\\none", L"string", false, L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Filled beforehand to tell a text left as it was from one that was emptied.
    Text value = u"before";
    EXPECT_EQ(GetKeyValue(HKEY_CURRENT_USER, AsText(row.key), AsText(row.name), value), row.read);
    EXPECT_EQ(value, ToText(row.value));
  }
}

// Gives the key an access list that grants reading alone and reads through it. A reader that asked
// for write access as well would be turned away.
TEST(GetKeyValue, NeedsOnlyTheRightToRead) {
  OwnKey own;
  ASSERT_NE(own.get(), nullptr);
  ASSERT_EQ(RegSetValueExW(own.get(), L"PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4),
            ERROR_SUCCESS);
  // Everyone may read the key, nobody may change it.
  EXPLICIT_ACCESSW readOnly{};
  // The protected flag passed to SetSecurityInfo below keeps entries inherited from the parent key
  // from adding write access to this single entry.
  BuildExplicitAccessWithNameW(&readOnly, const_cast<wchar_t*>(L"EVERYONE"), KEY_READ,
                               SET_ACCESS, NO_INHERITANCE);
  PACL acl = nullptr;
  ASSERT_EQ(SetEntriesInAclW(1, &readOnly, nullptr, &acl), ERROR_SUCCESS);
  DWORD set = SetSecurityInfo(own.get(), SE_REGISTRY_KEY,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, acl, nullptr);
  LocalFree(acl);
  ASSERT_EQ(set, ERROR_SUCCESS);

  HKEY writable = nullptr;
  // Opened anew, because access is checked when a key is opened: the handle in own keeps its full
  // rights whatever the list says now. That is also why it can put the list back afterwards.
  bool deniedWrite = RegOpenKeyExW(HKEY_CURRENT_USER, own.path().c_str(), 0, 0x2003F, &writable) !=
                     ERROR_SUCCESS;
  if (writable) RegCloseKey(writable);
  Text value;
  // Only noted here and judged after the access list is restored, so that a failed check does not
  // leave behind a key that cannot be deleted.
  bool read = GetKeyValue(HKEY_CURRENT_USER, AsText(own.path()), u"PATH", value);
  // Give the key back to its owner so that it can be removed.
  SetSecurityInfo(own.get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                  nullptr, nullptr);
  // Where writing is allowed all the same, a successful read proves nothing about the rights asked
  // for.
  if (!deniedWrite) GTEST_SKIP() << "this system does not refuse write access to the key";
  EXPECT_TRUE(read);
  EXPECT_EQ(value, u"x");
}

// The two registry places, set for one case and put back afterwards.
class SysInfoPlaces : public ::testing::Test {
 protected:
  // Tries for write access first, since the machine's part usually needs an administrator. A skip
  // here keeps the test body from running, and the two values are saved only after it, before any
  // test has touched them.
  void SetUp() override {
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPathKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                        nullptr) != ERROR_SUCCESS)
      GTEST_SKIP() << "the machine's part of the registry cannot be written here";
    RegCloseKey(k);
    path_.emplace(HKEY_LOCAL_MACHINE, kPathKey, L"PATH");
    folder_.emplace(HKEY_LOCAL_MACHINE, kFolderKey, L"MSINFO");
  }
  // Optional because SetUp may stop before filling them. They go with the fixture after each test,
  // and their destructors put the registry back.
  std::optional<SavedValue> path_, folder_;
};

// The first place decides whenever its value can be read, even if the start then fails; the second
// counts only when the first is absent, and then only if a visible file of the tool's name is in
// its folder. Every case that starts nothing ends in the message.
TEST_F(SysInfoPlaces, TriesTheFirstPlaceThenTheSecond) {
  TestFolder dir;
  std::wstring withTool = dir.MakeFolder(L"Common Files\\with tool");
  dir.WriteFile(L"Common Files\\with tool\\MSINFO32.EXE", "MZ");
  std::wstring hidden = dir.MakeFolder(L"hidden");
  std::wstring hiddenTool = dir.WriteFile(L"hidden\\MSINFO32.EXE", "MZ");
  SetFileAttributesW(hiddenTool.c_str(), FILE_ATTRIBUTE_HIDDEN);
  // A folder that bears the tool's name: a check for mere existence would take it for the program.
  // Its row passes the parent folder, cut off at the last backslash.
  std::wstring folderNamed = dir.MakeFolder(L"folder named\\MSINFO32.EXE");
  std::wstring empty = dir.MakeFolder(L"empty");
  // The folders come with a closing backslash, while the registry value is given without one.
  auto noSlash = [](std::wstring f) { f.pop_back(); return f; };
  const std::wstring toolThere = noSlash(withTool) + L"\\MSINFO32.EXE";
  const std::wstring firstCommand = L"C:\\Program Files\\Tools\\msinfo32.exe";

  struct Row {
    const char* label;
    std::optional<std::wstring> first;  // PATH; nullopt: absent
    // The first value is then stored as bytes and the text of first is not used. Such a value
    // reads as present but yields no path, so the second place is not tried although the tool is
    // there.
    bool firstIsBinary;
    std::optional<std::wstring> second;  // MSINFO folder
    bool starts;                         // what the launcher reports
    std::vector<std::wstring> launched;  // paths handed to the launcher
    bool message;
  };
  const Row rows[] = {
      {"the first place wins over a working second", firstCommand, false, noSlash(withTool),
       true, {firstCommand}, false},
      {"a first place that fails: the second is not tried", firstCommand, false,
       noSlash(withTool), false, {firstCommand}, true},
      {"only the second, with the tool", std::nullopt, false, noSlash(withTool), true,
       {toolThere}, false},
      {"only the second, without the tool", std::nullopt, false, noSlash(empty), true, {}, true},
      {"only the second, the tool hidden", std::nullopt, false, noSlash(hidden), true, {}, true},
      {"only the second, a folder by the tool's name", std::nullopt, false,
       noSlash(folderNamed).substr(0, noSlash(folderNamed).rfind(L'\\')), true, {}, true},
      {"neither place", std::nullopt, false, std::nullopt, true, {}, true},
      {"a first value of another type leaves nothing to start", std::wstring(), true,
       noSlash(withTool), true, {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.firstIsBinary) {
      BYTE bytes[] = {'C', 0, ':', 0};
      ASSERT_TRUE(path_->Set(REG_BINARY, bytes, sizeof bytes));
    } else if (row.first) {
      ASSERT_TRUE(path_->SetString(*row.first));
    } else {
      path_->Remove();
    }
    if (row.second) ASSERT_TRUE(folder_->SetString(*row.second));
    else folder_->Remove();

    std::vector<std::wstring> launched;
    // Notes the path and starts nothing; its return value plays a start that worked or failed.
    ProgramLauncher launcher = [&](const ProgramCommand& program) {
      launched.push_back(ToWide(program.path));
      return row.starts;
    };
    // The driver is given an answer only where a message is expected. In the other rows one that
    // came up would count as unexpected.
    std::vector<DialogDriver::Step> steps;
    if (row.message) steps.push_back({kProgramTitle, test::PressOk});
    DialogDriver driver(steps);
    StartSysInfo(nullptr, launcher);
    EXPECT_EQ(launched, row.launched);
    auto taken = driver.Taken();
    EXPECT_TRUE(driver.Unexpected().empty()) << "a message that should not be";
    if (row.message) {
      ASSERT_EQ(taken.size(), 1u) << "no message";
      EXPECT_EQ(taken[0].text, kUnavailable);
      EXPECT_EQ(taken[0].buttons, 1);
      EXPECT_FALSE(taken[0].hasIcon);
    }
  }
}

// The about box hands the launcher given to it on to the start of the tool, so the press can be
// checked without running a program.
TEST_F(SysInfoPlaces, TheButtonStartsTheToolAndTheBoxStaysOpen) {
  ASSERT_TRUE(path_->SetString(L"C:\\Tools\\msinfo32.exe"));
  std::vector<ProgramCommand> launched;
  frmAbout about(nullptr, [&](const ProgramCommand& p) {
    launched.push_back(p);
    return true;
  });
  ASSERT_TRUE(about.Create());
  about.Show();
  DialogDriver driver({});
  test::PressButtonNow(about.cmdSysInfo());
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].path, u"C:\\Tools\\msinfo32.exe");
  // The path is quoted in the command line, which keeps a path with blanks together as one
  // argument.
  EXPECT_EQ(launched[0].commandLine, u"\"C:\\Tools\\msinfo32.exe\"");
  EXPECT_TRUE(driver.Unexpected().empty());
  EXPECT_TRUE(IsWindow(about.hwnd()));
}

// A real start: a program in a folder with a blank, with a decoy where a split command
// line would look first.
TEST_F(SysInfoPlaces, StartsTheProgramByItsPathDespiteBlanks) {
  wchar_t self[1024] = {};
  std::wstring tests(self, GetModuleFileNameW(nullptr, self, 1024));
  // The marker program writes its report beside itself, so a copy of it shows by the place of
  // ran.txt which copy was run.
  std::wstring marker = tests.substr(0, tests.rfind(L'\\') + 1) + L"pd_marker.exe";
  if (GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "pd_marker.exe is not beside the tests";

  struct Row {
    const char* label;
    bool firstPlace;
  };
  for (const Row& row : {Row{"first place", true}, Row{"second place", false}}) {
    SCOPED_TRACE(row.label);
    // A fresh folder for each row, so that no report of the first row can be taken for one of the
    // second.
    TestFolder dir;
    std::wstring folder = dir.MakeFolder(L"Program Files\\Tool");
    std::wstring tool = folder + L"MSINFO32.EXE";
    ASSERT_TRUE(CopyFileW(marker.c_str(), tool.c_str(), FALSE));
    // CreateProcess, given an unquoted command line and no program path, tries what stands before
    // the first blank: for "...\Program Files\Tool\MSINFO32.EXE" that is "...\Program.exe", this
    // copy.
    ASSERT_TRUE(CopyFileW(marker.c_str(), (dir.path() + L"Program.exe").c_str(), FALSE));
    if (row.firstPlace) {
      ASSERT_TRUE(path_->SetString(tool));
    } else {
      path_->Remove();
      std::wstring noSlash = folder.substr(0, folder.size() - 1);
      ASSERT_TRUE(folder_->SetString(noSlash));
    }
    // Filled by the launcher below, so the handle outlives StartSysInfo and can be waited on.
    UniqueHandle started;
    DialogDriver driver({});
    StartSysInfo(nullptr, [&](const ProgramCommand& program) {
      started = StartProcess(program.path, program.commandLine);
      return static_cast<bool>(started);
    });
    ASSERT_TRUE(started) << "nothing was started";
    // The report is read only after the program has ended, when it is written and closed.
    EXPECT_EQ(WaitForSingleObject(started.get(), 60000), WAIT_OBJECT_0);
    EXPECT_FALSE(test::FileExists(dir.path() + L"ran.txt")) << "the decoy ran";
    std::string report;
    ASSERT_TRUE(test::ReadFileBytes(folder + L"ran.txt", report)) << "the tool did not run";
    // The report is raw UTF-16, so two bytes make a character. Its first line is the path of the
    // program that ran, compared without regard to case, as Windows file names are.
    std::wstring ran(reinterpret_cast<const wchar_t*>(report.data()), report.size() / 2);
    EXPECT_EQ(_wcsicmp(ran.substr(0, ran.find(L'\n')).c_str(), tool.c_str()), 0);
    EXPECT_TRUE(driver.Unexpected().empty());
  }
}

}  // namespace
}  // namespace pd

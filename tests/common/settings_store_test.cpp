/*
 * Checks SettingsStore against the real registry under HKEY_CURRENT_USER. Most tests hold a
 * TestStore and take a SettingsStore from its Fresh(). They then write either through the store or
 * with WriteRaw, which puts types and byte counts there that a plain text write would not give.
 * Reading back with a default that differs from the stored text shows whether the value was
 * accepted or counted as missing.
 */
#include "common/settings_store_win.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_store_win.h"

namespace pd {
namespace {

using test::TestStore;

TEST(SettingsStore, MissingValuesGiveTheDefault) {
  TestStore t;
  SettingsStore store = t.Fresh();
  EXPECT_EQ(store.Get(u"REC", u"DIR", u"C:\\prog"), u"C:\\prog") << "no key at all";
  ASSERT_TRUE(store.Set(u"REC", u"O-o", u"1"));
  EXPECT_EQ(store.Get(u"REC", u"DIR", u"C:\\prog"), u"C:\\prog") << "key there, value missing";
  // Without a third argument the default is the empty text.
  EXPECT_EQ(store.Get(u"REC", u"DIR"), u"");
  EXPECT_EQ(store.GetInt(u"REC", u"nothing", 7), 7);
}

TEST(SettingsStore, StoresStringsUnderTheApplicationKeyAndSection) {
  TestStore t;
  SettingsStore store = t.Fresh();
  const Text folder = u"C:\\データ\\表\\";  // double-byte names survive as they are
  ASSERT_TRUE(store.Set(u"REC", u"DIR", folder));
  ASSERT_TRUE(store.Set(u"EnumDirDlgBList", u"0", u"C:\\a\\"));
  // A store object made anew does the reading, so the text can't come from anything held in
  // `store`.
  EXPECT_EQ(t.Fresh().Get(u"REC", u"DIR"), folder);
  EXPECT_EQ(t.Fresh().Get(u"EnumDirDlgBList", u"0"), u"C:\\a\\");
  EXPECT_EQ(t.ValueNames(u"REC"), (std::set<Text>{u"DIR"}));
  EXPECT_EQ(store.SectionKeyPath(u"REC"), u"Software\\" + t.Application() + u"\\REC");

  // The value is a plain REG_SZ with its NUL, readable by any other tool.
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER,
                          (L"Software\\" + std::wstring(t.Application().begin(), t.Application().end()) + L"\\REC").c_str(),
                          0, KEY_QUERY_VALUE, &raw),
            ERROR_SUCCESS);
  // Zero is REG_NONE, so a query that fails leaves values that the checks below reject. With no
  // data buffer, the query gives only the type and the size.
  DWORD type = 0, bytes = 0;
  RegQueryValueExW(raw, L"DIR", nullptr, &type, nullptr, &bytes);
  RegCloseKey(raw);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // The size is in bytes and counts the NUL: `folder` has 9 units, so (9 + 1) * 2 = 20.
  EXPECT_EQ(bytes, (folder.size() + 1) * sizeof(wchar_t));
}

TEST(SettingsStore, ProgramNameIsVorlenPindrake) {
  // Only names are compared and nothing is read or written, so the program's real key can be used
  // without a TestStore.
  EXPECT_EQ(SettingsStore().Application(), u"VORLEN\\Pindrake");
  EXPECT_EQ(SettingsStore().SectionKeyPath(u"REC"), u"Software\\VORLEN\\Pindrake\\REC");
}

TEST(SettingsStore, UnusableValuesCountAsMissing) {
  TestStore t;
  SettingsStore store = t.Fresh();
  const DWORD number = 1;
  t.WriteRaw(u"REC", u"dword", REG_DWORD, &number, sizeof number);
  const wchar_t expand[] = L"%TEMP%";
  t.WriteRaw(u"REC", u"expand", REG_EXPAND_SZ, expand, sizeof expand);
  // The literal's own NUL is the second one that ends a REG_MULTI_SZ list: a, NUL, b, NUL, NUL, 10
  // bytes in all.
  const wchar_t multi[] = L"a\0b\0";
  t.WriteRaw(u"REC", u"multi", REG_MULTI_SZ, multi, sizeof multi);
  // The bound counts characters without the NUL, so this is the shortest text that must be
  // refused; `longest` below is the last one accepted.
  std::wstring tooLong(SettingsStore::kMaxValueLength + 1, L'x');
  t.WriteRaw(u"REC", u"long", REG_SZ, tooLong.c_str(),
             static_cast<DWORD>((tooLong.size() + 1) * sizeof(wchar_t)));
  std::wstring longest(SettingsStore::kMaxValueLength, L'y');
  t.WriteRaw(u"REC", u"longest", REG_SZ, longest.c_str(),
             static_cast<DWORD>((longest.size() + 1) * sizeof(wchar_t)));

  struct Row {
    const char* label;
    Text key;
  };
  for (const Row& row : {Row{"a number", u"dword"}, Row{"an expandable string", u"expand"},
                         Row{"a string list", u"multi"}, Row{"longer than the bound", u"long"}}) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(store.Get(u"REC", row.key, u"default"), u"default");
  }
  EXPECT_EQ(store.Get(u"REC", u"longest").size(), SettingsStore::kMaxValueLength)
      << "a value at the bound is still read";
  // Set keeps the same bound as Get, so it can't store a text that would later read as missing.
  EXPECT_FALSE(store.Set(u"REC", u"tooLong", Text(SettingsStore::kMaxValueLength + 1, u'z')));
}

TEST(SettingsStore, StringsAreReadWithinTheirOwnSize) {
  TestStore t;
  SettingsStore store = t.Fresh();
  struct Row {
    const char* label;
    std::wstring bytes;  // exactly what is stored, no NUL added
    Text expected;
  };
  // The explicit lengths carry the NULs into the strings: 7 is the six characters of C:\abc and
  // one NUL, 9 is C:\a, a NUL and junk. A value of no bytes is still a value, so it reads as empty
  // and not as the default.
  const Row rows[] = {
      {"no final NUL", L"C:\\abc", u"C:\\abc"},
      {"one final NUL", std::wstring(L"C:\\abc\0", 7), u"C:\\abc"},
      {"NUL inside cuts the text", std::wstring(L"C:\\a\0junk", 9), u"C:\\a"},
      {"nothing at all", L"", u""},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Text key = u"k";
    // Gives each row a value name of its own, k0 to k3; a single digit is enough for ten rows.
    key += static_cast<char16_t>(u'0' + n++);
    t.WriteRaw(u"REC", key, REG_SZ, row.bytes.data(),
               static_cast<DWORD>(row.bytes.size() * sizeof(wchar_t)));
    EXPECT_EQ(store.Get(u"REC", key, u"default"), row.expected);
  }
  // An odd byte count: the half unit at the end is no character.
  const char odd[] = {'A', 0, 'B', 0, 'C'};
  // Five bytes make two little-endian units, A and B, and the fifth byte is dropped.
  t.WriteRaw(u"REC", u"odd", REG_SZ, odd, sizeof odd);
  EXPECT_EQ(store.Get(u"REC", u"odd"), u"AB");
}

TEST(SettingsStore, IntegersAsDecimalText) {
  TestStore t;
  SettingsStore store = t.Fresh();
  ASSERT_TRUE(store.SetInt(u"REC", u"O-o", 1));
  EXPECT_EQ(store.Get(u"REC", u"O-o"), u"1");
  EXPECT_EQ(store.GetInt(u"REC", u"O-o", 5), 1);
  ASSERT_TRUE(store.SetInt(u"REC", u"neg", -42));
  EXPECT_EQ(store.Get(u"REC", u"neg"), u"-42");

  struct Row {
    const char* label;
    Text text;
    int expected;  // 99 = the default
  };
  // The whole text must be one number, apart from blanks around it and a sign. 99999999999 is
  // above 2147483647, the largest int, so it gives the default and is not clamped. The empty text
  // is stored but is no number.
  const Row rows[] = {
      {"zero", u"0", 0},          {"blanks around", u" 1 ", 1}, {"plus sign", u"+3", 3},
      {"not a number", u"yes", 99}, {"trailing junk", u"1x", 99}, {"empty", u"", 99},
      {"too big", u"99999999999", 99}, {"full-width digit", u"１", 99},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_TRUE(store.Set(u"REC", u"n", row.text));
    EXPECT_EQ(store.GetInt(u"REC", u"n", 99), row.expected);
  }
}

TEST(SettingsStore, AStoreThatCannotBeWrittenFailsQuietly) {
  // A key name longer than the registry allows can never be made.
  SettingsStore broken(Text(300, u'x'));
  // A failed write shows only in the returned false, and a read from the key that can't exist
  // gives the caller's default, as for any missing key.
  EXPECT_FALSE(broken.Set(u"REC", u"DIR", u"C:\\"));
  EXPECT_FALSE(broken.SetInt(u"REC", u"O-o", 1));
  EXPECT_EQ(broken.Get(u"REC", u"DIR", u"fallback"), u"fallback");
}

}  // namespace
}  // namespace pd

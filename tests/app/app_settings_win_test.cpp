// The program's settings in the store: where each value goes and what odd values read as.
#include "app/app_settings_win.h"

#include <gtest/gtest.h>

#include <set>

#include "support/app_settings_print.h"
#include "support/test_store_win.h"

namespace pd::app {
namespace {

using test::TestStore;

constexpr std::uint16_t kCtrlAltP = (kHotKeyControl | kHotKeyAlt) << 8 | 'P';

TEST(AppSettingsStore, WhatIsWrittenIsReadBackFromItsOwnSection) {
  const struct {
    const char* label;
    AppSettings settings;
  } rows[] = {
      {"defaults", {}},
      {"everything set",
       {.editorKind = kEditorOther,
        .editorProgram = u"C:\\ツール\\エディタ.exe",
        .editorArguments = u"/j %line%,%column% \"%path%\"",
        .hotKey = kCtrlAltP,
        .noHitNotice = false}},
      {"VS Code, no hot key", {.editorKind = kEditorVsCode, .editorProgram = u"C:\\VSCode\\Code.exe"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TestStore store;
    ASSERT_TRUE(WriteAppSettings(store.Fresh(), row.settings));
    EXPECT_EQ(ReadAppSettings(store.Fresh()), row.settings);
    EXPECT_EQ(store.ValueNames(kSettingsSection),
              (std::set<Text>{Text(kEditorKindKey), Text(kEditorProgramKey), Text(kEditorArgumentsKey),
                              Text(kHotKeyKey), Text(kNoHitNoticeKey)}));
    // The search conditions are the conditions table's to store.
    EXPECT_TRUE(store.ValueNames(u"REC").empty());
  }
}

TEST(AppSettingsStore, MissingAndOddValuesRead) {
  const DWORD two = 2;
  const struct {
    const char* label;
    TextView section, key;
    const char16_t* text;  // null: a REG_DWORD 2 instead of a string
    AppSettings read;
  } rows[] = {
      {"nothing stored", kSettingsSection, u"Other", u"1", {}},
      {"a kind", kSettingsSection, kEditorKindKey, u"3", {.editorKind = kEditorEmEditor}},
      {"a kind in blanks", kSettingsSection, kEditorKindKey, u" 4 ", {.editorKind = kEditorVsCode}},
      {"a kind past the list", kSettingsSection, kEditorKindKey, u"9", {}},
      {"a kind that is no number", kSettingsSection, kEditorKindKey, u"サクラ", {}},
      {"a kind that is no string", kSettingsSection, kEditorKindKey, nullptr, {}},
      {"a quoted program", kSettingsSection, kEditorProgramKey, u" \"C:\\Program Files\\e.exe\" ",
       {.editorProgram = u"C:\\Program Files\\e.exe"}},
      {"a program that is no string", kSettingsSection, kEditorProgramKey, nullptr, {}},
      {"arguments as they are", kSettingsSection, kEditorArgumentsKey, u" %path% ",
       {.editorArguments = u" %path% "}},
      {"a hot key", kSettingsSection, kHotKeyKey, u"1616", {.hotKey = kCtrlAltP}},
      {"a hot key without modifiers", kSettingsSection, kHotKeyKey, u"80", {}},
      {"modifiers without a key", kSettingsSection, kHotKeyKey, u"1536", {}},
      {"a hot key that is no number", kSettingsSection, kHotKeyKey, u"Ctrl+Alt+P", {}},
      {"notice off", kSettingsSection, kNoHitNoticeKey, u"0", {.noHitNotice = false}},
      {"notice empty", kSettingsSection, kNoHitNoticeKey, u"", {}},
      {"notice no number", kSettingsSection, kNoHitNoticeKey, u"off", {}},
      {"notice no string", kSettingsSection, kNoHitNoticeKey, nullptr, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TestStore store;
    if (row.text)
      ASSERT_TRUE(store.Fresh().Set(row.section, row.key, row.text));
    else
      store.WriteRaw(row.section, row.key, REG_DWORD, &two, sizeof two);
    EXPECT_EQ(ReadAppSettings(store.Fresh()), row.read);
  }
}

}  // namespace
}  // namespace pd::app

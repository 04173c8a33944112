#include "common/app_settings.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "support/app_settings_print.h"

namespace pd {
namespace {

constexpr int Key(int flags, int vk) { return (flags << 8) | vk; }
constexpr int kCtrl = kHotKeyControl, kAlt = kHotKeyAlt, kShift = kHotKeyShift, kExt = kHotKeyExtended;

TEST(AppSettingsRules, StoredIntegersRead) {
  const struct {
    const char* label;
    StoredAppSettings stored;
    int editorKind;
    std::uint16_t hotKey;
    bool noHitNotice;
  } rows[] = {
      {"nothing stored", {}, 0, 0, true},
      {"first kind", {.editorKind = 1}, 1, 0, true},
      {"last kind", {.editorKind = 6}, 6, 0, true},
      {"kind past the list", {.editorKind = 7}, 0, 0, true},
      {"negative kind", {.editorKind = -1}, 0, 0, true},
      {"Ctrl+Alt+P", {.hotKey = Key(kCtrl | kAlt, 'P')}, 0, Key(kCtrl | kAlt, 'P'), true},
      {"Ctrl+Shift+F12", {.hotKey = Key(kCtrl | kShift, 0x7B)}, 0, Key(kCtrl | kShift, 0x7B), true},
      {"Alt+extended Home", {.hotKey = Key(kAlt | kExt, 0x24)}, 0, Key(kAlt | kExt, 0x24), true},
      {"flags without a key", {.hotKey = Key(kCtrl | kAlt, 0)}, 0, 0, true},
      {"a key without flags", {.hotKey = 'P'}, 0, 0, true},
      {"Shift alone", {.hotKey = Key(kShift, 'P')}, 0, 0, true},
      {"an unknown flag", {.hotKey = Key(kCtrl | 0x10, 'P')}, 0, 0, true},
      {"past 16 bits", {.hotKey = 0x10000 | Key(kCtrl, 'P')}, 0, 0, true},
      {"negative key", {.hotKey = -Key(kCtrl, 'P')}, 0, 0, true},
      {"notice off", {.noHitNotice = 0}, 0, 0, false},
      {"notice 2", {.noHitNotice = 2}, 0, 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    AppSettings read = AppSettingsFromStored(row.stored);
    EXPECT_EQ(read.editorKind, row.editorKind);
    EXPECT_EQ(read.hotKey, row.hotKey);
    EXPECT_EQ(read.noHitNotice, row.noHitNotice);
  }
}

TEST(AppSettingsRules, ProgramPathLosesBlanksAndEnclosingQuotes) {
  const struct {
    const char16_t* typed;
    const char16_t* path;
  } rows[] = {
      {u"", u""},
      {u"   ", u""},
      {u"C:\\Tools\\sakura.exe", u"C:\\Tools\\sakura.exe"},
      {u" \tC:\\秀丸\\Hidemaru.exe\t ", u"C:\\秀丸\\Hidemaru.exe"},
      {u"\"C:\\Program Files\\EmEditor\\EmEditor.exe\"", u"C:\\Program Files\\EmEditor\\EmEditor.exe"},
      {u"  \" C:\\a b\\c.exe \"  ", u"C:\\a b\\c.exe"},
      {u"\"", u"\""},
      {u"\"\"", u""},
      {u"\"C:\\a.exe", u"\"C:\\a.exe"},
      {u"C:\\a \"b\".exe", u"C:\\a \"b\".exe"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(ToUtf8(row.typed));
    EXPECT_EQ(CleanProgramPath(row.typed), row.path);
    StoredAppSettings stored;
    stored.editorProgram = row.typed;
    EXPECT_EQ(AppSettingsFromStored(stored).editorProgram, row.path);
  }
}

TEST(AppSettingsRules, WhatIsStoredReadsBackTheSame) {
  AppSettings other;
  other.editorKind = kEditorOther;
  other.editorProgram = u"D:\\エディタ\\edit.exe";
  other.editorArguments = u"-l %line% -c %column16% \"%path%\"";
  other.hotKey = Key(kCtrl | kShift, 'K');
  other.noHitNotice = false;
  AppSettings sakura;
  sakura.editorKind = kEditorSakura;
  sakura.editorProgram = u"C:\\sakura\\sakura.exe";
  sakura.hotKey = Key(kAlt | kExt, 0x2D);
  const struct {
    const char* label;
    AppSettings settings;
  } rows[] = {{"defaults", AppSettings{}}, {"other editor", other}, {"Sakura", sakura}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    StoredAppSettings stored = StoredFromAppSettings(row.settings);
    EXPECT_EQ(AppSettingsFromStored(stored), row.settings);
    EXPECT_EQ(stored.noHitNotice, row.settings.noHitNotice ? 1 : 0);
  }
}

TEST(AppSettingsRules, OnlyOtherTakesArgumentsAndOnlyTheKnownEditorsAreLookedFor) {
  const struct {
    int kind;
    bool arguments, preset;
  } rows[] = {
      {kEditorNone, false, false},   {kEditorSakura, false, true},
      {kEditorHidemaru, false, true}, {kEditorEmEditor, false, true},
      {kEditorVsCode, false, true},   {kEditorNotepadPlusPlus, false, true},
      {kEditorOther, true, false},
  };
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kEditorKindCount));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(EditorTakesArguments(row.kind), row.arguments);
    EXPECT_EQ(IsEditorPreset(row.kind), row.preset);
  }
}

}  // namespace
}  // namespace pd

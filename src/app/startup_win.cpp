#include "app/startup_win.h"

#include <windows.h>
#include <ole2.h>

#include <utility>

#include "app/app_settings_dialog_win.h"
#include "app/app_settings_win.h"
#include "app/form1_wnd.h"
#include "app/single_instance_win.h"
#include "app/temp_cleanup_win.h"
#include "app/abort_search.h"
#include "common/dialogs_win.h"
#include "common/files110_win.h"
#include "common/wide_win.h"
#include "search/conditions/conditions_store_win.h"
#include "search/results/editor_lookup_win.h"
#include "search/search_command_wnd.h"
#include "textops/save_win.h"
#include "windows/form2_wnd.h"
#include "windows/frm_about_wnd.h"
#include "windows/settings_dlg_wnd.h"
#include "windows/window_slot_wnd.h"

namespace pd {

namespace {

constexpr wchar_t kAlreadyRunning[] = L"既に起動しています…(^^;;";

}  // namespace

// Webvisit, the program's own library, is loaded by its full path.
void RestrictLibrarySearch() {
  SetDllDirectoryW(L"");
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
}

bool InitializeUiThread() {
  // Kept for the life of the thread: never uninitialised.
  return SUCCEEDED(OleInitialize(nullptr));
}

int RunPindrake() {
  RestrictLibrarySearch();
  SingleInstance instance;
  if (!instance.IsFirst()) {
    ShowProgramMessage(nullptr, AsText(kAlreadyRunning));
    return 0;
  }
  InitializeUiThread();  // a failure shows only where the shell or OLE is needed
  // The common controls are initialised by the first window that holds any
  // (EnsureCommonControls), not here: the program mostly idles in the tray.

  TempPattern = u"pdr*.tmp";
  CleanTempFiles(TempFolderPath() + TempPattern);

  // Made on first use, made anew after a close.
  WindowSlot<form2> editor;
  WindowSlot<frmAbout> about;
  Form1Commands commands;
  commands.save = [](Form1& f) { SaveClipText(f.ClipText(), f.hwnd()); };
  // Both are owned by the hidden Form1, which keeps them out of the taskbar.
  commands.showEditor = [&editor](Form1& f) { editor.Show(f.hwnd()); };
  commands.showAbout = [&about](Form1& f) { about.Show(f.hwnd()); };

  // The settings: read at start, stored and applied at the dialog's OK, before it closes.
  SettingsStore store;
  AppSettings settings = app::ReadAppSettings(store);
  Form1* tray = nullptr;  // the hot key's owner, once it exists
  auto editSettings = [&](HWND owner, SettingsField focus) {
    SettingsDialogHooks hooks;
    hooks.findEditor = [](int kind) {
      return search::results::FindEditor(static_cast<search::results::EditorKind>(kind));
    };
    hooks.tryHotKey = [&](std::uint16_t key) { return tray && tray->SetHotKey(key); };
    return app::EditAppSettings(owner, store, settings, std::move(hooks), focus);
  };
  search::results::HitOpeners openers = search::results::SystemHitOpeners();
  openers.editor = [&](TextView path, std::uint64_t line, std::uint64_t column, TextView text) {
    // The first use asks for the editor, in the dialog at that field.
    if (settings.editorKind == kEditorNone &&
        (!editSettings(GetActiveWindow(), SettingsField::Editor) || settings.editorKind == kEditorNone))
      return search::results::EditorStart{};
    const search::results::EditorChoice choice{static_cast<search::results::EditorKind>(settings.editorKind),
                                               settings.editorProgram, settings.editorArguments};
    return search::results::StartEditor(choice, {path, line, column, text});
  };

  // The search commands with their folder chooser and results window; all live as long
  // as the program.
  search::chooser::frmChooseDir chooser;
  search::results::uzr results(std::move(openers), [] { Form1::AbandonSearchT(); });
  results.showSettings = [&](HWND owner) { editSettings(owner, SettingsField::First); };
  // The menu's condition entries change the store as the dialog would, for the next search
  // and for the dialog alike.
  results.conditionOn = [&](const search::conditions::ConditionRow& row) {
    return row.isOn(search::conditions::ReadConditions(store));
  };
  results.setCondition = [&](const search::conditions::ConditionRow& row, bool on) {
    search::conditions::SearchConditions chosen = search::conditions::ReadConditions(store);
    row.turn(chosen, on);
    search::conditions::WriteCondition(store, row, chosen);
  };
  search::SearchCommands searches(results, chooser, AbortSearch);
  commands.search = [&searches](Form1& f, int entry) {
    searches.Run(entry, {f.hwnd(), f.ClipText(), f.CaseMode, f.ChooserBusy, f.SearchText,
                         f.Captions().targets[static_cast<std::size_t>(entry)]});
  };
  commands.showResults = [&results](Form1&) { results.Show(); };
  // Owned by the main window, as the results window's own entry is by that window.
  commands.showSettings = [&](Form1& f) { editSettings(f.hwnd(), SettingsField::First); };
  // The other commands of the menu end with the results window's plain title, unless a
  // scan is naming its files there.
  commands.commandEnded = [&](Form1&) {
    if (!searches.Running()) results.SetTitle(search::results::kResultsTitle);
  };

  Form1 form1(std::move(commands));
  if (!form1.Create()) return 1;
  form1.AddTrayIcon();
  tray = &form1;
  // A key another program holds stays stored; the dialog says so when it is chosen again.
  if (settings.hotKey) form1.SetHotKey(settings.hotKey);
  searches.progress = [&form1](std::optional<std::size_t> entries) { form1.ShowSearchProgress(entries); };
  searches.nothingFound = [&](const Text& text) {
    if (settings.noHitNotice) form1.ShowNothingFound(text);
  };

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (WindowBase::TranslateDialogKeys(msg)) continue;  // the about box's Enter and Esc
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace pd

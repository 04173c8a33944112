#pragma once
// Form1: the hidden main window. It owns the tray icon's callback, the command menu with
// its clipboard snapshot, and the dispatch of the chosen command.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/command_menu.h"
#include "common/handle_win.h"
#include "common/text.h"
#include "common/window_base_wnd.h"

namespace pd {

class Form1;

// Commands that other windows provide; an empty one does nothing.
struct Form1Commands {
  std::function<void(Form1&, int index)> search;  // command entries 0 to 3
  std::function<void(Form1&)> save;               // command entry 10
  std::function<void(Form1&)> showEditor;
  std::function<void(Form1&)> showResults;
  std::function<void(Form1&)> showAbout;
  std::function<void(Form1&)> showSettings;
  std::function<void(Form1&)> commandEnded;     // a command entry other than a search ran
};

class Form1 : public WindowBase {
 public:
  explicit Form1(Form1Commands commands = {});
  ~Form1() override;

  // Creates the hidden window with its menu bar; false when the system refuses.
  bool Create();
  HICON icon() const { return smallIcon_; }
  // Registers the tray icon (again, after the shell restarted).
  void AddTrayIcon();
  // The running search's count of entries in the icon's tip; none: the plain tip.
  void ShowSearchProgress(std::optional<std::size_t> entriesSoFar);
  // The icon's balloon saying that a search found nothing of the text.
  void ShowNothingFound(TextView searchText);
  // The global hot key that opens the menu at the mouse cursor, as the icon does, in the
  // hotkey control's form (low byte the key, high byte HOTKEYF_*); 0 for none. False when
  // the system refuses it (another program holds it): the key held before stays then.
  bool SetHotKey(std::uint16_t hotKey);
  std::uint16_t HotKey() const { return hotKey_; }

  // The snapshot of the clipboard text taken at the last popup.
  const Text& ClipText() const { return clipText_; }
  std::int16_t CaseMode = 0;
  std::int16_t ChooserBusy = 0;
  Text SearchText;
  // Raises the abort flag of the running search.
  static void AbandonSearchT();

  // The choice handler of the command array, given the entry's index.
  void ChooseTarget(int index);
  // The captions as the last popup wrote them (also the hidden entry's).
  const MenuCaptions& Captions() const { return captions_; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void OnTrayRightButtonUp();
  void OnHotKey();
  void OnHotKeyTimer();
  void WriteCaptions();
  void Exit();

  Form1Commands commands_;
  Text clipText_;
  MenuCaptions captions_;
  UINT taskbarCreated_ = 0;
  std::uint16_t hotKey_ = 0;
  DWORD hotKeyPressedAt_ = 0;
  HICON largeIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  UniqueHicon ownedLarge_, ownedSmall_;
};

}  // namespace pd

#pragma once
// The results window's search bar: the search text (an editable combo box with the
// history), the place the search goes through, and 「再検索(&G)」; and the keys that run it
// from anywhere in the window. The window makes the controls; the bar fills, reads and
// places them, and keeps what they show for the window's next making.
#include <windows.h>

#include <vector>

#include "common/text.h"

namespace pd::search::results {

// The commands the bar's keys send the results window (WM_COMMAND, BN_CLICKED).
inline constexpr int kRerunId = 140;     // the button, Enter in the text, F5, Alt+G
inline constexpr int kFindTextId = 141;  // Ctrl+F: the keys to the text
inline constexpr int kBarTextId = 142;
inline constexpr int kBarPlaceId = 143;

class SearchBar {
 public:
  // The window's new controls; they show what the bar holds.
  void Attach(HWND text, HWND place, HWND button);
  void Detach() { text_ = place_ = button_ = nullptr; }
  // A search's text and place, and the history with it.
  void Show(TextView text, TextView place, std::vector<Text> history);
  // The text as it now stands in the box.
  Text CurrentText() const;
  void FocusText();
  // Lays the bar out in the row from `left` to `right` at `top`; gives the row's height.
  int Place(int left, int top, int right, int buttonWidth, int gap);

  HWND Text1() const { return text_; }
  HWND Place1() const { return place_; }
  HWND Button1() const { return button_; }

 private:
  void Fill();
  HWND text_ = nullptr, place_ = nullptr, button_ = nullptr;
  Text shownText_, placeText_;
  std::vector<Text> history_;
};

// F5 and Alt+G (re-run) and Ctrl+F (to the text) in a control of the results window
// become its commands; Enter too in the search text (the combo box's edit).
void ForwardWindowKeys(HWND control);
void ForwardBarTextKeys(HWND combo);

}  // namespace pd::search::results

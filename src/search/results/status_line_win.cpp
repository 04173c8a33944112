#include "search/results/status_line_win.h"

#include "common/wide_win.h"
#include "search/results/run_status.h"

namespace pd::search::results {

void StatusLine::Attach(HWND label) {
  label_ = label;
  Show(Text(text_));
}

void StatusLine::Show(TextView text) {
  text_ = Text(text);
  if (label_) SetWindowTextW(label_, ToWide(text_).c_str());
}

void StatusLine::SetUnreadable(std::vector<Text> paths, std::uint64_t count) {
  unreadable_ = std::move(paths);
  unreadableCount_ = count;
}

Text StatusLine::UnreadableList() const {
  return unreadableCount_ ? UnreadableListText(unreadable_, unreadableCount_) : Text();
}

}  // namespace pd::search::results

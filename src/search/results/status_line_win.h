#pragma once
// The results window's status line, below the list: a running search's progress, and at
// its end its figures (run_status.h). After a run with files it could not read, a click on
// the line lists them. It keeps what it shows for the window's next making.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/text.h"

namespace pd::search::results {

inline constexpr int kStatusId = 144;
// The paths a run keeps of the files it could not read (the count goes on past them).
inline constexpr std::size_t kUnreadableKept = 1000;

class StatusLine {
 public:
  void Attach(HWND label);
  void Detach() { label_ = nullptr; }
  void Show(TextView text);
  void SetUnreadable(std::vector<Text> paths, std::uint64_t count);
  // The box's text for a click: empty when every file was read.
  Text UnreadableList() const;
  HWND Label1() const { return label_; }
  const Text& Shown() const { return text_; }

 private:
  HWND label_ = nullptr;
  Text text_;
  std::vector<Text> unreadable_;
  std::uint64_t unreadableCount_ = 0;
};

}  // namespace pd::search::results

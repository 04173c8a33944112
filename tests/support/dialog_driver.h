#pragma once
// Drives the modal dialogs that code under test shows on this thread: a helper thread
// waits for each expected top-level dialog ("#32770") of this process in turn, reads it
// and acts on it, and closes anything else that appears, so that no test hangs.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pd::test {

// What a dialog showed when the driver took it.
struct SeenDialog {
  std::wstring title;
  std::wstring text;           // a message box's message
  std::wstring fileType;       // a file dialog's type box
  int buttons = 0;             // visible push buttons
  bool hasIcon = false;        // a message box's icon
};

class DialogDriver {
 public:
  // One expected dialog: its title and what to do with it (send or post to it).
  struct Step {
    std::wstring title;
    std::function<void(HWND dialog)> act;
  };
  explicit DialogDriver(std::vector<Step> steps);
  ~DialogDriver();  // stops waiting and joins the thread
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // The expected dialogs that were taken, in order.
  std::vector<SeenDialog> Taken() const;
  // Dialogs that no step expected; each was cancelled.
  std::vector<SeenDialog> Unexpected() const;

 private:
  void Run();
  std::vector<Step> steps_;
  mutable std::mutex mutex_;
  std::vector<SeenDialog> taken_, unexpected_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Actions on file dialogs and message boxes.
void TypeFileNameAndOk(HWND dialog, const std::wstring& name);
void PressCancel(HWND dialog);
void PressOk(HWND dialog);

}  // namespace pd::test

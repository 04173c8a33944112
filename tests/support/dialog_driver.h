#pragma once
// Drives the modal dialogs that code under test shows on this thread: a helper thread
// waits for each expected top-level dialog ("#32770") of this process in turn, reads it
// and acts on it, and closes anything else that appears, so that no test hangs.
// A dialog that is still there once it has served the step's input did not take it (on a
// loaded machine a dialog can be shown before it is ready for commands): the step acts
// again, and the next step is taken only when another dialog comes. A dialog that will not
// close is cancelled by force after a deadline, and the test fails with what the screen
// showed.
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
  void Note(std::vector<SeenDialog>& list, const SeenDialog& seen);
  std::vector<Step> steps_;
  mutable std::mutex mutex_;
  std::vector<SeenDialog> taken_, unexpected_;
  std::vector<std::string> stuck_;  // dialogs closed by force, with the screen they left
  std::atomic<bool> stop_{false}, finished_{false};
  std::thread thread_;
};

// Actions on file dialogs and message boxes. Each gives the dialog its button's command
// as the button's click does; the driver learns when the dialog has served it.
void SendCommand(HWND dialog, WORD id);
void TypeFileNameAndOk(HWND dialog, const std::wstring& name);
void PressCancel(HWND dialog);
void PressOk(HWND dialog);

}  // namespace pd::test

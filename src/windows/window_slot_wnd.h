#pragma once
// A window that is made on first use and made anew after the user closed it: the next
// Show after a close gets a new window, empty as at first.
#include <memory>
#include <utility>

namespace pd {

// Window offers bool Create(), void Show() and hwnd(), which is null once it is destroyed.
template <typename Window>
class WindowSlot {
 public:
  // Shows the open window, or makes a new one from args, creates and shows it; null when
  // creating it failed.
  template <typename... Args>
  Window* Show(Args&&... args) {
    if (!window_ || !window_->hwnd()) {
      window_.reset();
      auto made = std::make_unique<Window>(std::forward<Args>(args)...);
      if (!made->Create()) return nullptr;
      window_ = std::move(made);
    }
    window_->Show();
    return window_.get();
  }
  // The open window, or null.
  Window* Get() const { return window_ && window_->hwnd() ? window_.get() : nullptr; }

 private:
  std::unique_ptr<Window> window_;
};

}  // namespace pd

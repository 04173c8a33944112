#pragma once
// The clipboard as Unicode text. Another program may hold it open for a moment (clipboard
// managers do), so opening retries for a short, bounded time.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>

#include "common/text.h"

namespace pd {

// The clipboard's plain text (CF_UNICODETEXT, or CF_TEXT when only that is offered), up
// to its first NUL within the data's own size. Empty when there is no text; nullopt when
// the clipboard stayed busy.
std::optional<Text> ReadClipboardText(HWND owner);
// Empties the clipboard and puts the text on it as its only content. False, with the
// clipboard untouched, when it stayed busy; false too when the system refused the data.
bool ReplaceClipboardText(HWND owner, TextView text);
// The same with a text of `units` that `write` puts straight into the clipboard's memory
// (all of its units, no NUL), so that it is never held twice. A write that gives false
// (it was stopped) leaves the clipboard as it was.
bool ReplaceClipboardTextWith(HWND owner, std::size_t units,
                              const std::function<bool(char16_t* into)>& write);

}  // namespace pd

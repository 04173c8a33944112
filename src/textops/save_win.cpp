#include "textops/save_win.h"

#include "common/atomic_file_win.h"
#include "common/dialogs_win.h"
#include "common/wide_win.h"
#include "textops/save_text.h"

namespace pd {

namespace {

constexpr wchar_t kSaveFailed[] = L"エラーが起こりました";

}  // namespace

void SaveClipText(const Text& clipText, HWND owner) {
  try {
    Text path = SaveFileDialog(owner, kSaveTextFilter);
    if (path.empty()) return;
    Text copy = clipText;  // the text as it is once the dialog has closed
    if (ReplaceFileBytes(path, SaveFileBytes(copy))) return;
  } catch (...) {
    // Out of memory or a text too long to convert: reported like any failed save.
  }
  ShowProgramMessage(owner, AsText(kSaveFailed));
}

}  // namespace pd

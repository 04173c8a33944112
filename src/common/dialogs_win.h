#pragma once
// The common dialogs the program uses: choosing a file to open or to save, and the
// program's own message box.
#include <windows.h>

#include <cstddef>

#include "common/text.h"

namespace pd {

// The program's title, "P i n d r a k e" (the name's letters with one blank between
// them): the caption of every message box that has none of its own.
inline constexpr wchar_t kProgramTitle[] = L"P i n d r a k e";

// Length, in characters, of the buffer the dialogs write the chosen path into.
inline constexpr DWORD kDialogFileLength = 516;

// A dialog filter from a literal: every unit of it but the literal's own final NUL, so
// the length is the compiler's and each pattern keeps the NUL written after it.
template <std::size_t N>
constexpr TextView FilterOf(const char16_t (&literal)[N]) {
  return TextView(literal, N - 1);
}
// The open dialog's filter of the search command, and the save command's.
inline constexpr TextView kAnyFileFilter = FilterOf(u"すべてのファイル(*.*)\0*.*\0");
inline constexpr TextView kSaveTextFilter = FilterOf(u"テキスト保存先のファイル(*.*)\0*.*\0");

// Shows the open dialog ("開く") modally to owner, starting in the current folder.
// filter: pairs of description and pattern, each followed by one NUL.
// Gives the chosen file's full path; the empty text on cancel or failure.
Text OpenFileDialog(HWND owner, TextView filter);
// The same for the save dialog ("ファイル名を付けて保存"): no extension is added and an
// existing file is taken without a question.
Text SaveFileDialog(HWND owner, TextView filter);

// A message box with the text, an OK button only, no icon and the program's title. It
// opens over its owner (see ProgramMessageBox).
void ShowProgramMessage(HWND owner, TextView message);
// A message box with the program's title, the text and the buttons of `type` (MB_YESNO,
// MB_DEFBUTTON2...); gives the button pressed, as MessageBoxW does. It opens centred over
// its owner, inside the work area of the owner's monitor (the system would centre it on
// the screen, away from the window it belongs to).
int ProgramMessageBox(HWND owner, TextView message, UINT type);

}  // namespace pd

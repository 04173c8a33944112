#pragma once
// The command line that opens a hit in the user's editor at its line and column: one of
// the editors users have, each in the form its own documentation gives, or a template of
// the user's own. Only the placeholders of a template are replaced: the path reaches the
// program whole, inside the one argument where the template places it (quoted here by the
// system's rules for splitting a command line, unless the template already has it inside
// quotes), and the line's text only decides the columns.
//
// Placeholders: %path% (the file's path), %line%, %column% (characters:
// a surrogate pair is one), %column16% (UTF-16 units, as the entry counts them) and
// %bytecolumn% (bytes of the line in the system code page, Shift-JIS on the systems the
// program is made for), all three columns 1-based. Any other %...% stays as it is.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/text.h"

namespace pd::search::results {

// Stored in the registry by number: the numbers never change.
enum class EditorKind { None = 0, Sakura, Hidemaru, EmEditor, VsCode, NotepadPlusPlus, Other };

struct EditorChoice {
  EditorKind kind = EditorKind::None;
  Text program;    // full path of the editor's program
  Text arguments;  // the template of Other; a preset always uses its own
};

// A hit's column (from 1) in the three counts the editors use: characters (a surrogate
// pair is one), UTF-16 units, and bytes of the system code page.
struct EditorColumns {
  std::uint64_t characters = 1;
  std::uint64_t units = 1;
  std::uint64_t bytes = 1;
  bool operator==(const EditorColumns&) const = default;
};

// One entry of the list: the hit's 1-based line and its 1-based column in UTF-16 units of
// the line's text.
struct EditorHit {
  TextView path;
  std::uint64_t line;
  std::uint64_t column;
  TextView lineText;  // the entry's: a long line's first units only
  // The columns counted in the file's own line, for a hit past the end of the entry's line
  // text (see NeedsLineFromFile); else they are counted in lineText, and each unit past its
  // end counts one.
  std::optional<EditorColumns> columns = std::nullopt;
};

// The longest command line the system starts a program with, in UTF-16 units, the
// program's own path included: CreateProcess takes 32,767 with the final NUL.
inline constexpr std::size_t kMaxCommandLine = 32766;

// The name users know the editor by; empty for None.
TextView EditorName(EditorKind kind);

// A preset's own template; empty for None and Other.
TextView PresetArguments(EditorKind kind);

// Whether the choice's columns for the hit can only be counted in the file's own line: the
// hit lies past the end of the entry's line text, and the template counts characters or
// bytes (units are the entry's own count).
bool NeedsLineFromFile(const EditorChoice& choice, const EditorHit& hit);

// The template with its placeholders replaced for the hit; empty when the hit's path
// can't be one quoted argument (it is empty, holds a quote or a NUL, or ends in "\").
Text ExpandEditorArguments(TextView arguments, const EditorHit& hit);

// The program's path quoted, a blank, the expanded arguments: the command line to start
// the program with. Empty when the choice is None, its program is empty or can't be
// quoted, or the path can't be quoted.
Text EditorCommandLine(const EditorChoice& choice, const EditorHit& hit);

}  // namespace pd::search::results

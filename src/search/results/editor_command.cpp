#include "search/results/editor_command.h"

#include <string>

#include "common/codepage.h"
#include "common/strings.h"

namespace pd::search::results {

namespace {

// The hit's column in the three counts the editors use. Units past the end of the line's
// text (an entry carries a long line's start only) count one each in every count.
struct Columns {
  std::uint64_t characters;
  std::uint64_t units;
  std::uint64_t bytes;
};

Columns ColumnsOf(const EditorHit& hit) {
  const std::uint64_t before = hit.column > 0 ? hit.column - 1 : 0;
  const TextView text = hit.lineText;
  const TextView prefix = text.substr(0, before < text.size() ? before : text.size());
  const std::uint64_t beyond = before - prefix.size();
  std::uint64_t characters = 0;
  for (std::size_t i = 0; i < prefix.size(); i += CharUnitsAt(prefix, i)) ++characters;
  return {characters + beyond + 1, before + 1, codepage::ByteWidth(prefix) + beyond + 1};
}

// A path a quoted argument can hold exactly: no quote, nothing that ends the command line,
// and no final "\" that would escape the closing quote. No file's path has any of them.
bool Quotable(TextView path) {
  return !path.empty() && path.find_first_of(TextView(u"\"\0", 2)) == TextView::npos &&
         path.back() != u'\\';
}

// Whether the command line up to its end is inside quotes, by the rules the programs'
// start-up code reads it with: a quote preceded by an odd number of backslashes is a
// literal one, any other opens or closes.
bool InsideQuotes(TextView line) {
  bool inside = false;
  std::size_t backslashes = 0;
  for (char16_t c : line) {
    if (c == u'"' && backslashes % 2 == 0) inside = !inside;
    backslashes = c == u'\\' ? backslashes + 1 : 0;
  }
  return inside;
}

}  // namespace

TextView EditorName(EditorKind kind) {
  switch (kind) {
    case EditorKind::None: return u"";
    case EditorKind::Sakura: return u"サクラエディタ";
    case EditorKind::Hidemaru: return u"秀丸エディタ";
    case EditorKind::EmEditor: return u"EmEditor";
    case EditorKind::VsCode: return u"Visual Studio Code";
    case EditorKind::NotepadPlusPlus: return u"Notepad++";
    case EditorKind::Other: return u"その他";
  }
  return u"";
}

TextView PresetArguments(EditorKind kind) {
  switch (kind) {
    case EditorKind::Sakura:
      // コマンドラインオプション, https://sakura-editor.github.io/help/HLP000109.html:
      // -Y= the caret's line, -X= its column, both from 1. The page names no unit; -X= sets
      // the caret's logical position, which Sakura counts in the UTF-16 units of the line
      // (its layout columns, where a full-width character is two, are a different count).
      return u"-Y=%line% -X=%column16% %path%";
    case EditorKind::Hidemaru:
      // The /j<line>,<column> option of Hidemaru's help on its command line. Hidemaru
      // counts a column as its macros' `column` does
      // (https://help.maruo.co.jp/hidemac/html/060_Keyword_Cursor.html): a half-width
      // character one, a full-width one two, a tab one. For Shift-JIS (CP932) text that is
      // the line's byte count. Given from 1, as the line is (the macros count from 0).
      return u"/j%line%,%bytecolumn% %path%";
    case EditorKind::EmEditor:
      // "Using Command Line Options",
      // https://help.emeditor.com/en/howto/file/file_commandline/: /l the logical line,
      // /cl the logical column, both from 1. A logical column counts the characters from the
      // line's start as EmEditor holds them, UTF-16 units (its macros' SetActivePoint with
      // eePosLogical; eePosLogicalA would count a full-width character two).
      return u"%path% /l %line% /cl %column16%";
    case EditorKind::VsCode:
      // "Command Line Interface", https://code.visualstudio.com/docs/editor/command-line:
      // --goto file:line[:character]. VS Code counts a character position in UTF-16 units
      // (https://code.visualstudio.com/api/references/vscode-api#Position). The quoted path
      // and ":line:column" after it make one argument.
      return u"--goto %path%:%line%:%column16%";
    case EditorKind::NotepadPlusPlus:
      // "Command Line Arguments", https://npp-user-manual.org/docs/command-prompt/: -n the
      // line, -c the column. Notepad++ finds the column with Scintilla's SCI_FINDCOLUMN
      // (https://www.scintilla.org/ScintillaDoc.html#SCI_FINDCOLUMN), which takes a
      // multi-byte character as one column: characters, a surrogate pair one. It also widens
      // a tab to the next tab stop, at a width the line's text can't tell, so a tab before
      // the hit puts the caret short of it.
      return u"-n%line% -c%column% %path%";
    case EditorKind::None:
    case EditorKind::Other:
      return u"";
  }
  return u"";
}

Text ExpandEditorArguments(TextView arguments, const EditorHit& hit) {
  if (!Quotable(hit.path)) return Text();
  const Columns columns = ColumnsOf(hit);
  Text out;
  for (std::size_t i = 0; i < arguments.size();) {
    const std::size_t close = arguments[i] == u'%' ? arguments.find(u'%', i + 1) : TextView::npos;
    if (close == TextView::npos) {
      out.push_back(arguments[i++]);
      continue;
    }
    const TextView name = arguments.substr(i + 1, close - i - 1);
    if (name == u"path") {
      // Quoted here unless the template has it inside quotes of its own already.
      const bool quote = !InsideQuotes(out);
      if (quote) out.push_back(u'"');
      out.append(hit.path);
      if (quote) out.push_back(u'"');
    } else if (name == u"line") {
      out += DecimalText(hit.line);
    } else if (name == u"column") {
      out += DecimalText(columns.characters);
    } else if (name == u"column16") {
      out += DecimalText(columns.units);
    } else if (name == u"bytecolumn") {
      out += DecimalText(columns.bytes);
    } else {
      out.push_back(arguments[i++]);  // not a placeholder: the "%" stays, and so does the rest
      continue;
    }
    i = close + 1;
  }
  return out;
}

Text EditorCommandLine(const EditorChoice& choice, const EditorHit& hit) {
  if (choice.kind == EditorKind::None || !Quotable(choice.program) || !Quotable(hit.path))
    return Text();
  const TextView arguments =
      choice.kind == EditorKind::Other ? TextView(choice.arguments) : PresetArguments(choice.kind);
  const Text expanded = ExpandEditorArguments(arguments, hit);
  Text line = u"\"" + choice.program + u"\"";
  if (!expanded.empty()) line += u" " + expanded;
  return line;
}

}  // namespace pd::search::results

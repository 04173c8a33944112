#include "search/results/editor_command.h"

#include <string>

#include "common/codepage.h"
#include "common/strings.h"

namespace pd::search::results {

namespace {

// The hit's column in the three counts, from the file's line when it was read, else from
// the entry's line text, where units past its end count one each in every count.
EditorColumns ColumnsOf(const EditorHit& hit) {
  if (hit.columns) return *hit.columns;
  const std::uint64_t before = hit.column > 0 ? hit.column - 1 : 0;
  const TextView text = hit.lineText;
  const TextView prefix = text.substr(0, before < text.size() ? before : text.size());
  const std::uint64_t beyond = before - prefix.size();
  std::uint64_t characters = 0;
  for (std::size_t i = 0; i < prefix.size(); i += CharUnitsAt(prefix, i)) ++characters;
  return {characters + beyond + 1, before + 1, codepage::ByteWidth(prefix) + beyond + 1};
}

TextView ArgumentsOf(const EditorChoice& choice) {
  return choice.kind == EditorKind::Other ? TextView(choice.arguments) : PresetArguments(choice.kind);
}

// A path a quoted argument can hold exactly: no quote, nothing that ends the command line,
// no final "\" that would escape the closing quote, and no blank to begin with. No file's
// path has any of them.
bool Quotable(TextView path) {
  return !path.empty() && path.find_first_of(TextView(u"\"\0", 2)) == TextView::npos &&
         path.back() != u'\\' && path.front() != u' ' && path.front() != u'\t';
}

// Where a command line stands after its text so far, as the system splits it into the
// program's arguments (CommandLineToArgvW, after the program's own name): 2n backslashes
// and a quote give n backslashes and open or close a quoted part, 2n+1 and a quote give n
// and a literal quote; and in a run of quotes every third is a literal quote, a run that
// leaves two open ends the quoted part. So `"a""b c` is `a"b` and `c`.
class ArgvScan {
 public:
  void Add(char16_t c) {
    if (c == u'"') {
      if (inRun_) {
        if (++quotes_ == 3) quotes_ = 0;  // a literal quote
      } else if (backslashes_ % 2 == 0) {
        ++quotes_;
      }  // else a literal quote, escaped
      inRun_ = true;
      backslashes_ = 0;
      return;
    }
    if (inRun_ && quotes_ == 2) quotes_ = 0;
    inRun_ = false;
    backslashes_ = c == u'\\' ? backslashes_ + 1 : 0;
  }
  void Add(TextView text) {
    for (char16_t c : text) Add(c);
  }
  // Inside a quoted part, were the run of quotes that ends the text over.
  bool InQuotes() const { return quotes_ == 1; }
  // The text ends in a quote: a quote added now joins its run.
  bool AfterQuote() const { return inRun_; }
  std::size_t Backslashes() const { return backslashes_; }

 private:
  int quotes_ = 0;  // 1: inside a quoted part; 2: a run of quotes that closes it
  bool inRun_ = false;
  std::size_t backslashes_ = 0;
};

// Appends the path so that it reaches the program as the template places it, whole and in
// one argument, as a word of its letters would stand there: quoted unless the template
// already has it inside quotes. `next` is the template's text after it; gives how much of
// it was taken here (a quote that goes on this path's quoted part).
std::size_t AppendPath(Text& out, ArgvScan& scan, TextView path, TextView next) {
  auto add = [&](TextView text) {
    out.append(text);
    scan.Add(text);
  };
  if (scan.InQuotes()) {
    add(path);
    return 0;
  }
  std::size_t from = 0;
  if (scan.AfterQuote()) {
    // A quote of ours would join the template's run before it: the path's first word goes
    // unquoted, and the quote opens before its first blank (no blank: none is needed).
    from = path.find_first_of(u" \t");
    if (from == TextView::npos) {
      add(path);
      return 0;
    }
    add(path.substr(0, from));
  }
  // Backslashes right before the opening quote would escape it: doubled, they stay as many.
  add(Text(scan.Backslashes(), u'\\'));
  add(u"\"");
  add(path.substr(from));
  // A quote that follows would join ours and read as a literal one: instead, this quoted
  // part goes on where the template's quote would have opened one.
  if (!next.empty() && next.front() == u'"') return 1;
  add(u"\"");
  return 0;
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

bool NeedsLineFromFile(const EditorChoice& choice, const EditorHit& hit) {
  if (hit.columns || hit.column <= hit.lineText.size() + 1) return false;
  const TextView arguments = ArgumentsOf(choice);
  return arguments.find(u"%column%") != TextView::npos || arguments.find(u"%bytecolumn%") != TextView::npos;
}

Text ExpandEditorArguments(TextView arguments, const EditorHit& hit) {
  if (!Quotable(hit.path)) return Text();
  const EditorColumns columns = ColumnsOf(hit);
  Text out;
  ArgvScan scan;
  auto add = [&](TextView text) {
    out.append(text);
    scan.Add(text);
  };
  for (std::size_t i = 0; i < arguments.size();) {
    const std::size_t at = i;
    const std::size_t close = arguments[at] == u'%' ? arguments.find(u'%', at + 1) : TextView::npos;
    if (close == TextView::npos) {
      add(arguments.substr(i++, 1));
      continue;
    }
    const TextView name = arguments.substr(at + 1, close - at - 1);
    i = close + 1;
    if (name == u"path") {
      i += AppendPath(out, scan, hit.path, arguments.substr(i));
    } else if (name == u"line") {
      add(DecimalText(hit.line));
    } else if (name == u"column") {
      add(DecimalText(columns.characters));
    } else if (name == u"column16") {
      add(DecimalText(columns.units));
    } else if (name == u"bytecolumn") {
      add(DecimalText(columns.bytes));
    } else {
      add(arguments.substr(at, 1));  // not a placeholder: the "%" stays, and so does the rest
      i = at + 1;
    }
  }
  return out;
}

Text EditorCommandLine(const EditorChoice& choice, const EditorHit& hit) {
  if (choice.kind == EditorKind::None || !Quotable(choice.program) || !Quotable(hit.path))
    return Text();
  const Text expanded = ExpandEditorArguments(ArgumentsOf(choice), hit);
  Text line = u"\"" + choice.program + u"\"";
  if (!expanded.empty()) line += u" " + expanded;
  return line;
}

}  // namespace pd::search::results

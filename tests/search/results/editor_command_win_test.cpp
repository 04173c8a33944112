// The editor's command line read back as the system splits it (CommandLineToArgvW): every
// path reaches the program whole, in the argument where the template places it, however the
// template quotes around it.
#include "search/results/editor_command.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/strings.h"
#include "common/wide_win.h"

namespace pd::search::results {
namespace {

const Text kProgram = u"C:\\Program Files\\editor\\editor.exe";
// Stands for the path in the template as the system reads it: one letter, nothing special.
constexpr char16_t kMark = u'\uE000';

std::vector<std::wstring> Argv(TextView commandLine) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(ToWide(commandLine).c_str(), &count);
  std::vector<std::wstring> out;
  for (int i = 0; args && i < count; ++i) out.push_back(args[i]);
  if (args) LocalFree(args);
  return out;
}

Text Replaced(TextView text, TextView what, TextView with) {
  Text out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, what.size()) == what) {
      out += with;
      i += what.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

// The arguments the template gives when each %path% stands as one plain letter, with the
// letter then read as the path: what the program must receive.
std::vector<std::wstring> Expected(TextView arguments, const EditorHit& hit) {
  Text line = u"\"" + kProgram + u"\" " + Replaced(arguments, u"%line%", DecimalText(hit.line));
  line = Replaced(line, u"%path%", TextView(&kMark, 1));
  std::vector<std::wstring> args = Argv(line);
  for (std::wstring& arg : args) arg = ToWide(Replaced(AsText(arg), TextView(&kMark, 1), hit.path));
  return args;
}

std::string Shown(const std::vector<std::wstring>& args) {
  std::string out;
  for (const std::wstring& a : args) out += "[" + ToUtf8(AsText(a)) + "]";
  return out;
}

const Text kPaths[] = {
    u"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt",
    u"C:\\plain\\file.txt",
    u"\\\\server\\share\\a  b\\\\c.txt",  // two blanks, a doubled backslash
    u"C:\\dir\\ starts with a blank.txt",  // a blank right after a backslash
    u"C:\\dir\\ends in a blank ",
    u"C:\\tab\there.txt",
};

TEST(EditorCommandArgv, EveryPathReachesTheProgramWholeWhereTheTemplatePlacesIt) {
  const TextView templates[] = {
      u"%path%",
      u"%path%%path%",
      u"%path% %path%",
      u"\"a\"\"b %path%",
      u"\"%path%\"",
      u"\"%path%:%line%\"",
      u"--goto %path%:%line%",
      u"-file=%path%",
      u"\\%path%",
      u"\\\\%path%",
      u"\"\\%path%\"",
      u"%path%\"x y\"",
      u"%path%\"\"",
      u"%path%\"\"\"",
      u"\"x\"%path%",
      u"\"\"%path%\"\"",
      u"\"\"\"%path%",
      u"a\"b %path% c\"d",
      u"\\\"%path%",
      u"%path%\\\"",
      u"\"%path%\" \"%path%\"",
  };
  for (TextView arguments : templates) {
    for (const Text& path : kPaths) {
      SCOPED_TRACE(ToUtf8(arguments) + " with " + ToUtf8(path));
      const EditorHit hit{path, 3, 1, u"x"};
      const Text line = EditorCommandLine({EditorKind::Other, kProgram, Text(arguments)}, hit);
      ASSERT_FALSE(line.empty());
      const std::vector<std::wstring> want = Expected(arguments, hit);
      EXPECT_EQ(Shown(Argv(line)), Shown(want)) << "command line: " << ToUtf8(line);
    }
  }
}

// Templates of quotes, backslashes, blanks, letters and placeholders, at random.
TEST(EditorCommandArgv, RandomTemplatesGiveEachPathWhole) {
  const TextView pieces[] = {u"\"", u"\\", u" ", u"a", u"%path%", u"%line%", u"\t"};
  std::mt19937 random(20240611);
  for (int round = 0; round < 4000; ++round) {
    Text arguments;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) arguments += pieces[random() % std::size(pieces)];
    const Text& path = kPaths[random() % std::size(kPaths)];
    const EditorHit hit{path, 12, 1, u"x"};
    const Text line = EditorCommandLine({EditorKind::Other, kProgram, arguments}, hit);
    const std::vector<std::wstring> want = Expected(arguments, hit);
    if (Shown(Argv(line)) != Shown(want)) {
      ADD_FAILURE() << "template " << ToUtf8(arguments) << " with " << ToUtf8(path) << "\n  command line "
                    << ToUtf8(line) << "\n  gives " << Shown(Argv(line)) << "\n  wanted " << Shown(want);
      break;
    }
  }
}

}  // namespace
}  // namespace pd::search::results

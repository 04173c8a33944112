/*
 * Plans the opening of chosen entries without opening or asking anything itself. OpenTargets
 * reduces the entries' paths to distinct targets; their number goes to OpenQuestion, whose
 * non-empty text the caller has to put to the user before going on. RunsWhenOpened judges a single
 * target by its extension alone, and RunsWhenOpenedQuestion words the confirmation for it. No
 * state is kept between calls.
 */
#include "search/results/open_plan.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "common/paths.h"
#include "common/strings.h"

namespace pd::search::results {

namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool SameIgnoringAsciiCase(TextView a, TextView b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return LowerAscii(x) == LowerAscii(y); });
}

// The types whose opening runs their content, beside PATHEXT's: the ones the system's
// attachment checks call dangerous.
constexpr TextView kRunningTypes[] = {
    u".ade",  u".adp",  u".app",  u".application", u".appref-ms", u".bas", u".bat", u".chm",
    u".cmd",  u".com",  u".cpl",  u".crt", u".diagcab", u".exe", u".gadget", u".hlp", u".hta",
    u".inf",  u".ins",  u".isp",  u".jar", u".jnlp", u".js", u".jse", u".ksh", u".lnk",
    u".mde",  u".msc",  u".msh",  u".msi", u".msp", u".mst", u".pif", u".pl", u".ps1",
    u".ps1xml", u".ps2", u".psc1", u".psc2", u".psd1", u".psm1", u".reg", u".scf", u".scr",
    u".sct",  u".settingcontent-ms", u".shb", u".shs", u".url", u".vb", u".vbe", u".vbs",
    u".website", u".ws", u".wsc", u".wsf", u".wsh", u".xbap", u".xll", u".xnk"};

}  // namespace

std::vector<Text> OpenTargets(const std::vector<TextView>& paths, bool folders) {
  std::vector<Text> targets;
  std::unordered_set<Text> seen;
  for (TextView path : paths) {
    Text target = folders ? FolderOfPath(path) : Text(path);
    // Compared unit by unit, so two spellings that differ in case stay two targets. The set takes
    // its own copy, which leaves target free to be moved below.
    if (target.empty() || !seen.insert(target).second) continue;
    targets.push_back(std::move(target));
  }
  return targets;
}

Text OpenQuestion(std::size_t targets, bool folders) {
  const Text what = folders ? u" 個のフォルダ" : u" 個のファイル";
  // The larger bound is tested first: 51 targets get this text, 11 to 50 the next one, and 10 or
  // fewer none.
  if (targets > kOpenAtMost)
    return DecimalText(targets) + what + u"のうち、一覧の順に最初の " + DecimalText(kOpenAtMost) +
           u" 個を開きます。よろしいですか？";
  if (targets > kOpenWithoutAsking)
    return DecimalText(targets) + what + u"をすべて開きます。よろしいですか？";
  return {};
}

bool RunsWhenOpened(TextView path, TextView pathext) {
  const std::size_t name = path.find_last_of(u"\\/") + 1;  // 0 when there is no folder
  const std::size_t dot = path.rfind(u'.');
  // A dot in a folder's name starts no type: in C:\v1.2\readme the last dot is at 5 but the name
  // begins at 8.
  if (dot == TextView::npos || dot < name) return false;
  const TextView type = path.substr(dot);
  for (TextView t : kRunningTypes)
    if (SameIgnoringAsciiCase(type, t)) return true;
  for (std::size_t start = 0; start <= pathext.size();) {
    // The last type has no ";" after it, so npos is cut to the list's end. For ".COM;.EXE" the
    // pieces are 0 to 4 and 5 to 9, then start is 10 and the loop ends; empty pieces are skipped.
    std::size_t end = std::min(pathext.find(u';', start), pathext.size());
    if (end > start && SameIgnoringAsciiCase(type, pathext.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

Text RunsWhenOpenedQuestion(TextView path) {
  // Appended, not added: GCC 12 warns of an overlapping copy in operator+ of a literal
  // and a string (a false positive of its -Wrestrict).
  Text question = u"「";
  question.append(path);
  question.append(u"」は開くと中身が実行される種類のファイルです。開きますか？");
  return question;
}

}  // namespace pd::search::results

#include "app/command_menu.h"

namespace pd {

namespace {
// Caption suffixes of the command array; an empty one marks a separator ("-").
constexpr std::array<const char16_t*, kTargetCount> kTargetSuffixes = {
    u"をディレクトリ内から検出(子ディレクトリ含む)",
    u"をディレクトリ内から検出",
    u"をファイル内から検出",
    u"を最近使ったファイル内から検出",
    nullptr,
    u"から、不要スペース／タブを除去",
    u"から、改行を除去",
    u"を７０Byte毎に改行",
    u"に引用符をつける",
    nullptr,
    u"を保存",
};
}  // namespace

Text MakeDisplayText(TextView clipText) {
  if (clipText.size() < kDisplayChars) return Text(clipText);
  return Text(clipText.substr(0, kDisplayChars)) + u"…";
}

MenuCaptions BuildMenuCaptions(TextView clipText) {
  Text display = MakeDisplayText(clipText);
  MenuCaptions c;
  c.header = u"クリップボード内データ「" + display + u"」についての処理";
  for (std::size_t i = 0; i < kTargetCount; ++i)
    c.targets[i] = kTargetSuffixes[i] ? display + kTargetSuffixes[i] : Text(u"-");
  return c;
}

}  // namespace pd

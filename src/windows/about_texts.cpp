/*
 * Builds the about box's texts by joining the caller's title or version numbers to fixed wording;
 * nothing is stored.
 */
#include "windows/about_texts.h"

#include <string>

#include "common/strings.h"
#include "common/version.h"

namespace pd {

ProgramVersion ThisProgramVersion() {
  return {PD_VERSION_MAJOR, PD_VERSION_MINOR, PD_VERSION_PATCH};
}

Text AboutCaption(TextView title) { return Text(title) + u"のﾊﾞｰｼﾞｮﾝ情報"; }

Text AboutTitleLabel(TextView title) { return Text(title) + u"\r\nF o r  C l i p b o a r d "; }

Text AboutVersionLabel(ProgramVersion v) {
  // 1, 2 and 3 give "V e r s i o n 1.2.3".
  return u"V e r s i o n " + DecimalText(v.major) + u"." + DecimalText(v.minor) + u"." +
         DecimalText(v.revision);
}

Text AboutDescription() {
  // Adjacent literals join into one string, so the line breaks must be written out.
  return u"汎用関数集 files110 入り（寄せ集めですが…）\r\n"
         u"クリップボードの文字列を検索し、軽く編集します\r\n"
         u"クラスライブラリ: stringBas, CMD, LenA_mod\r\n"
         u"動作には Webvisit.dll が必要です";
}

}  // namespace pd

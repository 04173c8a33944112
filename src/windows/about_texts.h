#pragma once
// The texts of the about box, made from the program's title and version.
#include "common/text.h"

namespace pd {

struct ProgramVersion {
  int major, minor, revision;
};
// The program's own version (its file version without the last number).
ProgramVersion ThisProgramVersion();

// The title followed directly by "のﾊﾞｰｼﾞｮﾝ情報".
Text AboutCaption(TextView title);
// The title, a line break and "F o r  C l i p b o a r d ".
Text AboutTitleLabel(TextView title);
// "V e r s i o n " and major.minor.revision in decimal.
Text AboutVersionLabel(ProgramVersion version);
// The four lines under the title: what is linked in, what the program does, and what it
// needs beside it.
Text AboutDescription();

}  // namespace pd

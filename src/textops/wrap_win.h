#pragma once
// The wrap command, with the file it leaves in the program's folder.
#include "common/text.h"

namespace pd {

// The wrap command on the menu's text: replaces clipText by its trimmed form and gives
// the wrapped text. Leaves "LengthT.bin" existing and empty in the program's folder,
// as earlier versions did; failing to make it never stops the wrap.
Text WrapClipText(Text& clipText);

}  // namespace pd

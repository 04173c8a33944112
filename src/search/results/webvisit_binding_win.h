#pragma once
// The launcher library, bound at its first use and kept until the program ends. It is
// loaded by full path from one folder (the program's own), never through the general
// library search, so a planted copy in the current folder is never picked up.
#include <windows.h>

#include "common/handle_win.h"
#include "common/text.h"

namespace pd::search::results {

class WebvisitBinding {
 public:
  // folder: where Webvisit.dll is looked for, ending in "\"; empty: the program's folder.
  explicit WebvisitBinding(Text folder = {});
  // Opens the document with its associated program; false when the library or its
  // entry can't be found (the next call tries again) or the shell failed.
  bool Open(TextView path);
  bool Loaded() const { return static_cast<bool>(module_); }

 private:
  bool Bind();
  Text folder_;
  UniqueModule module_;
  int(__stdcall* wide_)(const wchar_t*) = nullptr;
  int(__stdcall* ansi_)(const char*) = nullptr;
};

}  // namespace pd::search::results

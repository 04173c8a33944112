#include "app/temp_cleanup_win.h"

#include <windows.h>

#include "common/files110_win.h"
#include "common/wide_win.h"
#include "common/wildcard.h"

namespace pd {

Text TempPattern;

void CleanTempFiles(TextView pattern) { DeleteMatchingFiles(pattern, TempFolderPath()); }

void DeleteMatchingFiles(TextView pattern, TextView folder) {
  TextView namePattern = pattern.substr(pattern.rfind(u'\\') + 1);
  WIN32_FIND_DATAW record;
  HANDLE search = FileFindFirst(pattern, record);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      Text name = FindRecordName(record);
      if (name == u"." || name == u"..") continue;
      // The system's matching also looks at 8.3 aliases ("pdrnotes.tmpl" is "PDRNOT~1.TMP").
      if (!MatchesWildcard(name, namePattern)) continue;
      if (record.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        continue;
      Text full = Text(folder) + name;
      Text shortPath = ShortPathOf(full);
      std::wstring target = ToWide(shortPath.empty() ? full : shortPath);
      DeleteFileW(target.c_str());
    } while (FileFindNext(search, record));
  }
  FileFindClose(search);
}

}  // namespace pd

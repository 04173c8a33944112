# Thread-local objects in code built for Windows hold a number or a pointer only. mingw-w64
# emulates thread-local storage and, at a thread's end, may free that storage before it
# runs a thread_local's destructor, which then frees whatever the heap has put there since
# (a listing thread's buffer did so under load). Sources built natively only are left out.

file(GLOB_RECURSE sources "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/tests/*.h"
     "${ROOT}/tests/*.cpp")
list(FILTER sources EXCLUDE REGEX "(_posix\\.cpp|/codepage_iconv\\.cpp)$")
set(plain "^(const[ \t]+)?(bool|char|int|unsigned|long|WORD|DWORD|std::size_t|std::u?int[0-9]+_t)[^A-Za-z0-9_:]")
set(pointer "^[A-Za-z0-9_:<>, \t]*\\*")
set(bad "")
foreach(f IN LISTS sources)
  file(READ "${f}" text)
  # Declarations only (a line that begins with the word), up to their first semicolon.
  string(REGEX MATCHALL "\n[ \t]*(static[ \t]+)?thread_local[ \t]+[^;\n]*" found "${text}")
  foreach(declaration IN LISTS found)
    string(REGEX REPLACE "^\n[ \t]*(static[ \t]+)?thread_local[ \t]+" "" type "${declaration}")
    if(NOT type MATCHES "${plain}" AND NOT type MATCHES "${pointer}")
      string(STRIP "${declaration}" shown)
      list(APPEND bad "${f}: ${shown}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " listed)
  message(FATAL_ERROR "thread_local objects with destructors in code built for Windows:\n  ${listed}")
endif()
message(STATUS "thread_local check: numbers and pointers only")

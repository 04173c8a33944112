# pdsearch --mask end to end on real files: folders left out by name at any depth and by a
# path from the top, files taken by their ends with one left out, names with blanks and
# double-byte characters, the folder search, and a one-file search that passes the mask by.
#   cmake -DRUNNER=<wine or empty> -DEXE=<pdsearch> -DWORK=<host folder> -DDRIVE=<"Z:" or ""> -P
file(REMOVE_RECURSE "${WORK}")
foreach(f a.c a.h x.min.js readme "my file.txt" "日本語.TXT" src/m.c src/gen/g.c gen/top.c
          node_modules/n.c lib/node_modules/p.c lib/l.c docs/r.md)
  file(WRITE "${WORK}/T/${f}" "hit\n")
endforeach()

set(top "${WORK}/T")
if(DRIVE)
  string(REPLACE "/" "\\" top "${DRIVE}${top}")
endif()
string(LENGTH "${top}" topLength)
math(EXPR topLength "${topLength} + 1")

# The masks are separated by "," and blanks here: a ";" would split the argument in CMake
# (the parser's tests take ";").
# Runs pdsearch and checks its entries, in order, as paths below the top with "/".
function(expect label)
  cmake_parse_arguments(E "" "" "ARGS;WANT" ${ARGN})
  execute_process(COMMAND ${RUNNER} "${EXE}" --threads 2 --text hit ${E_ARGS}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${label}: pdsearch exit code ${rc}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${out}")
  set(got "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES " //\\(1\\):\\{1\\}hit$")
      message(FATAL_ERROR "${label}: not an entry of the files' hit: ${line}")
    endif()
    string(REGEX REPLACE " //\\(1\\):\\{1\\}hit$" "" path "${line}")
    string(SUBSTRING "${path}" ${topLength} -1 below)
    string(REPLACE "\\" "/" below "${below}")
    list(APPEND got "${below}")
  endforeach()
  if(NOT got STREQUAL E_WANT)
    message(FATAL_ERROR "${label}:\nwant ${E_WANT}\ngot  ${got}\n${out}")
  endif()
endfunction()

expect("tree" ARGS --tree --mask "*.c,*.TXT, !*.min.js,#node_modules #src\\gen" "${top}"
       WANT src/m.c lib/l.c gen/top.c a.c "my file.txt" "日本語.TXT")
expect("tree, a folder left out by a path with /, quotes" ARGS --tree --mask "#src/gen \"my file*\" 日本*"
       "${top}" WANT "my file.txt" "日本語.TXT")
expect("tree, only exclusions" ARGS --tree --mask "!*.c,!*.h !*.md #lib" "${top}"
       WANT "my file.txt" readme x.min.js "日本語.TXT")
expect("tree, a mask of blanks takes everything" ARGS --tree --mask " " "${top}"
       WANT src/gen/g.c src/m.c node_modules/n.c lib/node_modules/p.c lib/l.c gen/top.c docs/r.md
            a.c a.h "my file.txt" readme x.min.js "日本語.TXT")
expect("folder" ARGS --folder --mask "*.txt,*.h" "${top}" WANT a.h "my file.txt" "日本語.TXT")
set(file "${top}/a.c")
if(DRIVE)
  set(file "${top}\\a.c")
endif()
expect("one file" ARGS --file --mask "!*.c" "${file}" WANT a.c)
file(REMOVE_RECURSE "${WORK}")
message(STATUS "pdsearch --mask: folders left out by name and by path, files taken and left out, "
               "the folder search sifted, a one-file search not")

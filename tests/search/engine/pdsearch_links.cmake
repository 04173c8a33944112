# pdsearch end to end on a tree with folder links made by the host: a link back to the
# top (a loop) and a second link to one folder. Under Wine the links are Unix symbolic
# links, which the program sees as ordinary folders: only folder identity stops the loop.
#   cmake -DRUNNER=<wine or empty> -DEXE=<pdsearch> -DWORK=<host folder> -DDRIVE=<"Z:" or ""> -P
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/T/A")
file(WRITE "${WORK}/T/A/a.txt" "one hit\n")
file(WRITE "${WORK}/T/t.txt" "hit hit\n")
file(CREATE_LINK "${WORK}/T" "${WORK}/T/A/loop" SYMBOLIC RESULT linkResult)
if(NOT linkResult EQUAL 0)
  message(FATAL_ERROR "the host can't make symbolic links here: ${linkResult}")
endif()
file(CREATE_LINK "${WORK}/T/A" "${WORK}/T/B" SYMBOLIC)

set(top "${WORK}/T")
if(DRIVE)
  string(REPLACE "/" "\\" top "${DRIVE}${top}")
endif()
execute_process(COMMAND ${RUNNER} "${EXE}" --tree --threads 2 --text hit "${top}"
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdsearch exit code ${rc}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
list(LENGTH lines n)
# a.txt once (through A or through B, never again through the loop), t.txt twice, last.
if(NOT n EQUAL 3)
  message(FATAL_ERROR "want 3 entries, got ${n}:\n${out}")
endif()
list(GET lines 0 first)
list(GET lines 2 last)
if(NOT first MATCHES "a\\.txt //\\(1\\):\\{5\\}one hit$")
  message(FATAL_ERROR "first entry: ${first}")
endif()
if(NOT last MATCHES "t\\.txt //\\(1\\):\\{5\\}hit hit$")
  message(FATAL_ERROR "last entry: ${last}")
endif()

execute_process(COMMAND ${RUNNER} "${EXE}" --no-such-option RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "a usage error gave exit code ${rc}, not 2")
endif()
execute_process(COMMAND ${RUNNER} "${EXE}" --file --text nothing "${top}" RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a search without hits gave exit code ${rc}, not 0")
endif()
# --skip-binary is an option, not a usage error, and leaves a text file's entries as they are.
set(textFile "${top}/t.txt")
if(DRIVE)
  set(textFile "${top}\\t.txt")
endif()
execute_process(COMMAND ${RUNNER} "${EXE}" --file --skip-binary --text hit "${textFile}"
                OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--skip-binary gave exit code ${rc}, not 0")
endif()
if(NOT out MATCHES "^[^\n]*t\\.txt //\\(1\\):\\{1\\}hit hit\n[^\n]*t\\.txt //\\(1\\):\\{5\\}hit hit\n$")
  message(FATAL_ERROR "--skip-binary on a text file gave:\n${out}")
endif()
# A binary file (the program itself, whose usage text names the option) is searched as
# text, unless --skip-binary leaves it out.
file(COPY_FILE "${EXE}" "${WORK}/prog.bin")
set(binFile "${WORK}/prog.bin")
if(DRIVE)
  string(REPLACE "/" "\\" binFile "${DRIVE}${binFile}")
endif()
foreach(flag "" --skip-binary)
  execute_process(COMMAND ${RUNNER} "${EXE}" --file ${flag} --text skip-binary "${binFile}"
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "a binary file's search (${flag}) gave exit code ${rc}, not 0")
  endif()
  if(flag STREQUAL "" AND NOT out MATCHES "prog\\.bin //")
    message(FATAL_ERROR "a binary file searched as text gave no entry:\n${out}")
  elseif(flag AND NOT out STREQUAL "")
    message(FATAL_ERROR "--skip-binary gave a binary file's entries:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "pdsearch: link loop walked once, exit codes 2 for a usage error, 0 without "
               "hits, --skip-binary keeps a text file's entries and leaves a binary one out")

# pdsearch end to end on a tree with entries that are not regular files, made by the host:
# a FIFO and a link to a device that reads without end (/dev/zero). Under Wine both list
# through drive Z: as plain files, and only the open tells what they are: neither may be
# read, and the run ends with the regular files' entries, a link to a file read as the file.
#   cmake -DRUNNER=<wine or empty> -DEXE=<pdsearch> -DWORK=<host folder> -DDRIVE=<"Z:" or ""> -P
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/T/sub")
file(WRITE "${WORK}/T/a.txt" "hit a\n")
file(WRITE "${WORK}/T/sub/b.txt" "hit b\n")
execute_process(COMMAND mkfifo "${WORK}/T/sub/fifo" RESULT_VARIABLE fifoResult)
if(NOT fifoResult EQUAL 0)
  message(FATAL_ERROR "the host can't make a FIFO here: ${fifoResult}")
endif()
file(CREATE_LINK /dev/zero "${WORK}/T/zero" SYMBOLIC RESULT linkResult)
if(NOT linkResult EQUAL 0)
  message(FATAL_ERROR "the host can't make symbolic links here: ${linkResult}")
endif()
file(CREATE_LINK "${WORK}/T/a.txt" "${WORK}/T/sub/link.txt" SYMBOLIC)

set(top "${WORK}/T")
if(DRIVE)
  string(REPLACE "/" "\\" top "${DRIVE}${top}")
endif()
# A device read would never end: the run is given far more than it needs, then stopped.
execute_process(COMMAND ${RUNNER} "${EXE}" --tree --threads 2 --text hit "${top}"
                OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdsearch exit code ${rc} (a device or a FIFO read?)")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(want "sub.b\\.txt //\\(1\\):\\{1\\}hit b$" "sub.link\\.txt //\\(1\\):\\{1\\}hit a$"
         "a\\.txt //\\(1\\):\\{1\\}hit a$")
list(LENGTH lines n)
if(NOT n EQUAL 3)
  message(FATAL_ERROR "want 3 entries, got ${n}:\n${out}")
endif()
foreach(i RANGE 2)
  list(GET lines ${i} line)
  list(GET want ${i} pattern)
  if(NOT line MATCHES "${pattern}")
    message(FATAL_ERROR "entry ${i}: ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "pdsearch: a FIFO and a device link passed over, a file link read as its file")

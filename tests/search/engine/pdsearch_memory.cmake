# pdsearch's peak memory on the inputs that used to take gigabytes: many hits on one long
# line (each hit kept a copy of its line), and a search text of many megabytes with many
# scanning threads (each thread kept copies of it and buffers twice its size). The bounds
# leave room for the sanitizers' own memory; the faults cost ten times as much.
#   cmake -DEXE=<pdsearch> -DWORK=<folder> -P pdsearch_memory.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tree")

function(peak_kb out)
  execute_process(COMMAND "${EXE}" --report-memory ${ARGN}
                  OUTPUT_FILE /dev/null ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pdsearch ${ARGN}: exit code ${rc}: ${err}")
  endif()
  if(NOT err MATCHES "peak memory ([0-9]+) KB")
    message(FATAL_ERROR "pdsearch gave no peak memory: ${err}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# One line of 1 MB holding 150,000 hits, each entry with 16,384 units of line text.
string(REPEAT "ab=12;x" 149796 line)
file(WRITE "${WORK}/line.txt" "${line}")
peak_kb(kb --file --text ab "${WORK}/line.txt")
message(STATUS "one long line, 150,000 hits: peak ${kb} KB")
if(kb GREATER 1000000)
  message(FATAL_ERROR "one long line took ${kb} KB")
endif()

# A search text of 16 MB, fifteen scanning threads, a few small files.
string(REPEAT "x" 1048576 mb)
string(REPEAT "${mb}" 16 text)
file(WRITE "${WORK}/text.txt" "${text}")
foreach(i RANGE 1 30)
  file(WRITE "${WORK}/tree/f${i}.txt" "hello x world\n")
endforeach()
peak_kb(kb --threads 15 --text-file "${WORK}/text.txt" "${WORK}/tree")
message(STATUS "a 16 MB search text, 15 threads: peak ${kb} KB")
if(kb GREATER 700000)
  message(FATAL_ERROR "a 16 MB search text took ${kb} KB")
endif()
file(REMOVE_RECURSE "${WORK}")

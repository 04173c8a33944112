# The layers, kept apart: portable sources (not *_win.* / *_wnd.*) include no Windows
# header, the engine includes nothing of the results or the chooser built on it, and the
# windows nothing of the program (app/).

# The files among `files` with an include line that matches `pattern`.
function(files_including out pattern)
  set(found "")
  foreach(f IN LISTS ARGN)
    file(STRINGS "${f}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*${pattern}")
    if(hits)
      list(APPEND found "${f}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/bench/*.cpp")
list(FILTER sources EXCLUDE REGEX "_(win|wnd)\\.(h|cpp)$")
files_including(bad "<(windows|shellapi|shlobj|commctrl|commdlg|winuser)\\.h>" ${sources})
if(bad)
  message(FATAL_ERROR "portable sources include Windows headers: ${bad}")
endif()
message(STATUS "layer check: portable sources are free of Windows headers")

# The sources of `folder` include nothing that matches `pattern`: else `what` fails the
# check.
function(forbid_includes folder pattern what)
  file(GLOB_RECURSE folder_sources "${ROOT}/src/${folder}/*.h" "${ROOT}/src/${folder}/*.cpp")
  files_including(up "${pattern}" ${folder_sources})
  if(up)
    message(FATAL_ERROR "${what}: ${up}")
  endif()
  message(STATUS "layer check: ${folder} is clear (${pattern})")
endfunction()

forbid_includes(search/engine "\"search/(results|chooser)/" "engine sources include the results or the chooser")
# The windows are built below the program: nothing under windows/ includes the program's
# own headers (app/ wires the windows to the store, never the other way).
forbid_includes(windows "[\"<]app/" "windows sources include the program's app/ headers")

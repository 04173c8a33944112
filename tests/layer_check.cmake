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

file(GLOB_RECURSE engine_sources "${ROOT}/src/search/engine/*.h" "${ROOT}/src/search/engine/*.cpp")
files_including(up "\"search/(results|chooser)/" ${engine_sources})
if(up)
  message(FATAL_ERROR "engine sources include the results or the chooser: ${up}")
endif()
message(STATUS "layer check: the engine includes nothing of the results")

# The windows are built below the program: nothing under windows/ includes the program's
# own headers (app/ wires the windows to the store, never the other way).
file(GLOB_RECURSE windows_sources "${ROOT}/src/windows/*.h" "${ROOT}/src/windows/*.cpp")
files_including(up "[\"<]app/" ${windows_sources})
if(up)
  message(FATAL_ERROR "windows sources include the program's app/ headers: ${up}")
endif()
message(STATUS "layer check: the windows include nothing of app/")

# The layers, kept apart: portable sources (not *_win.* / *_wnd.*) include no Windows
# header, and the engine includes nothing of the results or the chooser built on it.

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

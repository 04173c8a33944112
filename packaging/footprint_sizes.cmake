# Writes the sizes of the built files to OUT, one "name: N bytes" line each, and prints
# them: the footprint's sizes come from the build itself, never from a copied figure.
# Run as: cmake -DOUT=footprint.txt -DFILES="a.exe;b.dll" -P footprint_sizes.cmake
set(text "")
foreach(path IN LISTS FILES)
  file(SIZE "${path}" bytes)
  # 1234567 -> 1,234,567
  set(grouped "${bytes}")
  set(before "")
  while(NOT grouped STREQUAL before)
    set(before "${grouped}")
    string(REGEX REPLACE "([0-9])([0-9][0-9][0-9])($|,)" "\\1,\\2\\3" grouped "${grouped}")
  endwhile()
  get_filename_component(name "${path}" NAME)
  string(APPEND text "${name}: ${grouped} bytes\n")
endforeach()
file(WRITE "${OUT}" "${text}")
string(STRIP "${text}" shown)
message("${shown}")

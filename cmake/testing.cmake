# GoogleTest: the system's libgtest natively; built from the Debian sources for Windows.
if(WIN32)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# pd_add_test(name [DESKTOP] SOURCES ... LIBS ...): one test program, one ctest entry.
# Under Wine each program is one process; the test names inside it show in its output.
# DESKTOP marks programs that use windows, the clipboard, focus or the tray: they share
# one virtual desktop and one clipboard, so ctest runs them one at a time. Their main
# guards every test: what a test left open is closed after it, and a test that runs past
# its deadline fails with what the screen showed instead of running into ctest's timeout.
function(pd_add_test name)
  cmake_parse_arguments(T "DESKTOP" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_DESKTOP)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/desktop_main_win.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} pd_test_support GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  if(T_DESKTOP)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop)
  endif()
endfunction()

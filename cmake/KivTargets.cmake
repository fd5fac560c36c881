# Sources of a folder tree, without its tests and program entry points.
function(kiv_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cc)
    list(APPEND result ${found})
  endforeach()
  list(FILTER result EXCLUDE REGEX "(_test|_bench|_fuzz)\\.cc$|/main\\.cc$")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The *_test.cc files of a folder tree.
function(kiv_tests out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cc)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per module; each test runs as its own ctest case.
function(kiv_test_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kivtesting GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# A device program: started for every switch, wake-up and call event, so it
# is linked statically where the libraries' archives are there: the loader's
# relocations and symbol lookups of shared libraries cost a fifth of a start.
# Its own relocations are packed (RELR): 1.5 KB read at start instead of 185.
# Sanitizer builds keep the shared runtime their interceptors expect.
function(kiv_device_program name)
  if(KIV_SANITIZE OR KIV_TSAN)
    return()
  endif()
  if(KIV_SQLITE3_ARCHIVE AND KIV_SODIUM_ARCHIVE)
    target_link_options(${name} PRIVATE -static-pie LINKER:-z,pack-relative-relocs)
  else()
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed)
  endif()
endfunction()

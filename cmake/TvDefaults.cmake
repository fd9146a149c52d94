# Compile settings shared by every target of our own code.
function(tv_target_defaults target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers>)
  # GCC 12 reports -Wrestrict for std::string concatenation at -O3 (a known false positive
  # in libstdc++'s char_traits); it is no finding of ours.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A fuzzing build instruments everything, so libFuzzer sees coverage inside the libraries.
# Clang 14 cannot emit any coroutine with both coverage instrumentation and UBSan's function
# check ("Cannot represent a difference across sections"), so that one check stays off here.
if(TV_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A library of ours: sources given explicitly or globbed from a folder. A folder whose classes are
# not written yet (no sources) is an interface library that already carries its place and links.
#
# Layers: a library links only libraries defined before it. The root adds its folders bottom to
# top, so naming one that is not defined yet is a link upwards; tv_check_layers(), run once every
# folder is in, fails the configure for each such link.
function(tv_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    tv_target_defaults(${target})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
  foreach(lib IN LISTS ARG_LIBS ARG_PRIVATE_LIBS)
    if(NOT TARGET ${lib})
      set_property(GLOBAL APPEND PROPERTY TV_LINKS_NOT_YET_DEFINED "${target}>${lib}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TV_LIBRARIES ${target})
endfunction()

function(tv_check_layers)
  get_property(links GLOBAL PROPERTY TV_LINKS_NOT_YET_DEFINED)
  get_property(libraries GLOBAL PROPERTY TV_LIBRARIES)
  set(problems "")
  foreach(link IN LISTS links)
    string(REPLACE ">" ";" pair "${link}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if(to IN_LIST libraries)
      string(APPEND problems "\n  ${from} links ${to}, which sits above it")
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "A library may link only the layers below it (docs/engine.md):${problems}")
  endif()
endfunction()

# A GoogleTest executable registered with CTest case by case.
function(tv_add_test_suite target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  tv_target_defaults(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Where test data in the source tree is, also when a test binary is run by hand.
  target_compile_definitions(${target} PRIVATE TV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# A Google Benchmark executable.
function(tv_add_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  tv_target_defaults(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# A libFuzzer target (clang only).
function(tv_add_fuzzer target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  tv_target_defaults(${target})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
endfunction()

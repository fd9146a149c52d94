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

# Every binary records only the shared libraries it calls into: each one recorded is loaded and
# relocated at every start, used or not.
add_link_options(LINKER:--as-needed)

# A fuzzing build instruments everything, so libFuzzer sees coverage inside the libraries.
# Clang 14 cannot emit any coroutine with both coverage instrumentation and UBSan's function
# check ("Cannot represent a difference across sections"), so that one check stays off here.
if(TV_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # asio orders its work queues with std::atomic_thread_fence, which ThreadSanitizer does not
  # model; GCC warns about every use (-Wtsan), which -Werror would turn into a failed build. The
  # queues also take a mutex, which is what ThreadSanitizer follows.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-tsan>)
  endif()
elseif(TV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Executables of an address-sanitizer build keep their shared libraries loaded and know the
# leaks of system libraries (see the file).
function(tv_sanitizer_defaults target)
  if(TV_SANITIZE AND NOT TV_SANITIZE STREQUAL "thread")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.c)
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  endif()
endfunction()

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
  tv_check_includes(${target})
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

# The library of a folder: every C and C++ source directly in it. A folder is a target.
function(tv_add_folder_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  tv_add_library(${target} SOURCES ${sources} LIBS ${ARG_LIBS} PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
endfunction()

# An executable of ours outside tests, benchmarks and fuzzers (the tools' front ends).
function(tv_add_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  tv_target_defaults(${target})
  tv_sanitizer_defaults(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  tv_check_includes(${target})
endfunction()

# Layers: a target's sources and its folder's headers may include only headers of the targets it
# links (directly or through them). Each target is recorded here; tv_write_layers (at the end of
# the root CMakeLists) writes the table, and a check that scripts/include_graph.py runs before the
# target compiles fails the build on an include that reaches a target it does not link.
set(TV_LAYERS_FILE ${CMAKE_BINARY_DIR}/layers.json)
function(tv_check_includes target)
  set_property(GLOBAL APPEND PROPERTY TV_LAYER_TARGETS ${target})
  set_property(TARGET ${target} PROPERTY TV_LAYER_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  get_target_property(sources ${target} SOURCES)
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  set(stamp ${CMAKE_BINARY_DIR}/layers/${target}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/include_graph.py
            --layers ${TV_LAYERS_FILE} --check ${target} --stamp ${stamp}
    DEPENDS ${sources} ${headers} ${TV_LAYERS_FILE} ${PROJECT_SOURCE_DIR}/scripts/include_graph.py
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# Writes the layer table: per recorded target its folder, its sources and the targets it links.
function(tv_write_layers)
  get_property(targets GLOBAL PROPERTY TV_LAYER_TARGETS)
  set(json "{\n  \"root\": \"${PROJECT_SOURCE_DIR}\",\n  \"targets\": [")
  set(separator "")
  foreach(target ${targets})
    get_target_property(dir ${target} TV_LAYER_DIR)
    get_target_property(type ${target} TYPE)
    set(links)
    set(sources)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
      get_target_property(sources ${target} SOURCES)
      list(TRANSFORM sources PREPEND ${dir}/ REGEX "^[^/]")
    endif()
    set(names)
    foreach(link ${links})
      # $<LINK_LIBRARY:FEATURE,a,b> names a and b.
      string(REGEX REPLACE "^\\$<LINK_LIBRARY:[A-Z_]+,(.*)>$" "\\1" link "${link}")
      string(REPLACE "," ";" link "${link}")
      foreach(name ${link})
        if(name IN_LIST targets)
          list(APPEND names "\"${name}\"")
        endif()
      endforeach()
    endforeach()
    set(quoted)
    foreach(source ${sources})
      list(APPEND quoted "\"${source}\"")
    endforeach()
    list(JOIN names ", " names)
    list(JOIN quoted ", " quoted)
    string(APPEND json "${separator}\n    {\"name\": \"${target}\", \"dir\": \"${dir}\", \"links\": [${names}], \"sources\": [${quoted}]}")
    set(separator ",")
  endforeach()
  string(APPEND json "\n  ]\n}\n")
  file(CONFIGURE OUTPUT ${TV_LAYERS_FILE} CONTENT "${json}" @ONLY)
endfunction()

# A GoogleTest executable registered with CTest case by case.
function(tv_add_test_suite target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  tv_target_defaults(${target})
  tv_sanitizer_defaults(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Where test data in the source tree is, also when a test binary is run by hand.
  target_compile_definitions(${target} PRIVATE TV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    # A script that never returns fails its test instead of hanging the suite.
    PROPERTIES ENVIRONMENT "TV_SOURCE_DIR=${PROJECT_SOURCE_DIR};TV_SCRIPT_TIMEOUT=60")
endfunction()

# A Google Benchmark executable.
function(tv_add_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  tv_target_defaults(${target})
  tv_sanitizer_defaults(${target})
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

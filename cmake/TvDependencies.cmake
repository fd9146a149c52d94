# Every third-party dependency is found here once; docs/dependencies.md says why each is used.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
# Debian's Lua 5.1 module builds; their pkg-config files would pull in PUC Lua.
find_library(LUA_LPEG_LIB NAMES lua5.1-lpeg REQUIRED)
find_library(LUA_SOCKET_LIB NAMES lua5.1-socket REQUIRED)
find_library(LUA_CJSON_LIB NAMES lua5.1-cjson REQUIRED)

find_package(Protobuf REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(glm REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# The player's built-in CJK font, copied into its built-in resources at build time.
set(TV_BUILTIN_FONT_FILE /usr/share/fonts/truetype/wqy/wqy-microhei.ttc CACHE FILEPATH
    "Font file copied into the built-in resources as Fonts/wqy-microhei.ttc")
# Not build/resources: that is the binary directory of the resources library.
set(TV_BUILTIN_RESOURCES_OUT ${PROJECT_BINARY_DIR}/builtin-resources)
if(NOT EXISTS ${TV_BUILTIN_FONT_FILE})
  message(FATAL_ERROR "built-in font ${TV_BUILTIN_FONT_FILE} not found (install fonts-wqy-microhei)")
endif()
find_package(SDL2 REQUIRED)
# glTF models are read by the packer only; the player reads the engine's own mesh assets.
find_package(TinyGLTF REQUIRED)
# OpenGL ES 3 through the system's libGLESv2 and EGL (Mesa headless; a window's driver otherwise).
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)

if(NOT EXISTS /usr/include/asio.hpp)
  message(FATAL_ERROR "standalone asio not found (install libasio-dev)")
endif()
add_library(tv_asio INTERFACE)
target_compile_definitions(tv_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(tv_asio INTERFACE Threads::Threads)

add_library(tv_stb INTERFACE)
target_include_directories(tv_stb SYSTEM INTERFACE /usr/include/stb)

if(TV_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The web build (the `web` preset, Emscripten's toolchain file): the libraries
# come from scripts/web-deps, which builds Debian's source packages for the
# browser once and caches them outside the clone; this file gives them the
# target names the desktop's pkg-config lookups give, so the rest of the tree
# reads the same. The page, script, wasm and data land in the build folder
# (docs/web.md).

set(CD_WEB_DEPS_FILE "${CMAKE_BINARY_DIR}/web-deps.cmake")
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-deps ${CD_WEB_DEPS_FILE} RESULT_VARIABLE cd_web_deps_status)
if(NOT cd_web_deps_status EQUAL 0)
  message(FATAL_ERROR "scripts/web-deps could not build the web libraries (its messages are above)")
endif()
include(${CD_WEB_DEPS_FILE})

# em++ through ccache when the machine has it (a rebuild with a warm cache
# takes the objects from it; without ccache the build is as before). A
# launcher given on the command line wins. ccache tells compilers apart by
# em++'s own file, so a new Emscripten package starts the cache afresh.
find_program(CD_CCACHE ccache)
if(CD_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CD_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${CD_CCACHE})
endif()

# Exceptions as WebAssembly's own (Chromium runs them), for every file of ours.
# No threads: the page needs no cross-origin isolation, and the simulated ad
# network runs on game time.
add_compile_options(-fwasm-exceptions)
# The shared warning list has g++-only names (-Wno-restrict).
add_compile_options(-Wno-unknown-warning-option)
# What its libc++ lacks (floating-point from_chars and to_chars, bit_cast).
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/platform/web/include/LibraryGaps.h")
# Its libc++ has only the Coroutines TS header (platform/core/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# Whole archives, as the native link does them (the component libraries'
# registrations), which CMake does not know for this toolchain.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

function(cd_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${arg_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()

# The headers our code includes by their bare names (<imgui.h>, <stb_image_write.h>,
# <glm/glm.hpp>, <CLI/CLI.hpp>) are found as on the desktop.
cd_web_library(PkgConfig::YAML INCLUDES ${CD_WEB_YAML}/include LIBS ${CD_WEB_YAML}/lib/libyaml.a)
cd_web_library(PkgConfig::BULLET INCLUDES ${CD_WEB_BULLET}/include/bullet
  LIBS "${CD_WEB_BULLET}/lib/libBulletDynamics.a;${CD_WEB_BULLET}/lib/libBulletCollision.a;${CD_WEB_BULLET}/lib/libLinearMath.a")
cd_web_library(PkgConfig::IMGUI INCLUDES "${CD_WEB_IMGUI}/include/imgui;${CD_WEB_HEADERS}/include;${CD_WEB_HEADERS}/include/stb"
  LIBS ${CD_WEB_IMGUI}/lib/libimgui.a)
# The browser's WebGL2 stands in for libepoxy (platform/web/include/epoxy).
cd_web_library(PkgConfig::EPOXY INCLUDES ${PROJECT_SOURCE_DIR}/platform/web/include)
add_library(Threads::Threads INTERFACE IMPORTED)
# SDL2 for the front end, which the page links in (there is no dynamic loading).
cd_web_library(PkgConfig::SDL2 INCLUDES "${CD_WEB_SDL2}/include;${CD_WEB_SDL2}/include/SDL2"
  LIBS ${CD_WEB_SDL2}/lib/libSDL2.a)
set(IMGUI_INCLUDE_DIRS ${CD_WEB_IMGUI}/include/imgui)
include_directories(SYSTEM ${CD_WEB_HEADERS}/include)

# After the tree is declared (included at the end of CMakeLists.txt): the
# browser's own pieces and the page.
set(CD_HUD_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

macro(cd_web_finish)
  # platform/web/ replaces what the browser does not have.
  file(GLOB cd_web_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/*.cpp)
  target_sources(citydash PRIVATE ${cd_web_sources})
  set_target_properties(citydash PROPERTIES SUFFIX ".js")
  target_link_options(citydash PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=callMain,FS,IDBFS,ENV,ccall,addRunDependency,removeRunDependency
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_cd_web_watch,_cd_web_pump_events
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
    "SHELL:--js-library ${PROJECT_SOURCE_DIR}/platform/web/library.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/game/assets"
    "SHELL:--preload-file ${CD_SOUND_DIR}@/game/sounds"
    # The HUD font, where the game looks for it on a Debian desktop.
    "SHELL:--preload-file ${CD_HUD_FONT}@${CD_HUD_FONT}")
  add_custom_command(TARGET citydash POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/platform/web/page/index.html
            ${PROJECT_SOURCE_DIR}/platform/web/page/citydash-page.js ${CMAKE_BINARY_DIR})
endmacro()

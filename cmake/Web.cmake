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

# Exceptions as WebAssembly's own (Chromium runs them), for every file of ours.
# No threads: the page needs no cross-origin isolation, and the simulated ad
# network runs on game time.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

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
# SDL2 is linked, not opened at run time: there is no dynamic loading in the page.
add_library(cd_sdl2_headers INTERFACE)
target_include_directories(cd_sdl2_headers INTERFACE ${CD_WEB_SDL2}/include ${CD_WEB_SDL2}/include/SDL2)
target_link_libraries(cd_sdl2_headers INTERFACE ${CD_WEB_SDL2}/lib/libSDL2.a)
include_directories(SYSTEM ${CD_WEB_HEADERS}/include)

# After the tree is declared (included at the end of CMakeLists.txt): the
# browser's own pieces and the page.
macro(cd_web_finish)
  # platform/web/ replaces what the browser does not have.
  file(GLOB cd_web_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/*.cpp)
  target_sources(citydash PRIVATE ${cd_web_sources})
  set_target_properties(citydash PROPERTIES SUFFIX ".js")
  target_link_options(citydash PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sSTACK_SIZE=1MB
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=callMain,FS,IDBFS
    -sEXPORTED_FUNCTIONS=_main,_cd_web_hero_x,_cd_web_watch
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
    --js-library ${PROJECT_SOURCE_DIR}/platform/web/library.js
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/game/assets"
    "SHELL:--preload-file ${CD_SOUND_DIR}@/game/sounds")
  add_custom_command(TARGET citydash POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/platform/web/page/index.html
            ${PROJECT_SOURCE_DIR}/platform/web/page/citydash-page.js ${CMAKE_BINARY_DIR})
endmacro()

# One place that gives every target of ours the same language level, warnings
# and include root, so no folder drifts from the others.
function(cd_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  # -Wno-restrict: g++ 12 reports "literal" + std::string as overlapping memcpy
  # (a known false positive of its inliner), which -Werror would turn into failures.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wno-missing-field-initializers -Wno-restrict)
  if(CITYDASH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PUBLIC
    CITYDASH_ASSERTS=$<BOOL:${CITYDASH_ASSERTS}>
    CITYDASH_VERSION="${PROJECT_VERSION}"
    CITYDASH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# A library made of every .cpp in DIR and in its detail/ folder (a service's
# internals); DIR may be a list of folders that make one library. Object
# libraries keep the component registrations in each file: a static archive
# would drop files nothing refers to by name.
#
# A library exists once its folder has sources: until then the call only notes
# the name, and libraries that list it as a dependency go without it. So a new
# service or game folder is declared once, here and in its users, and appears
# by itself when its first source lands.
function(cd_library name dir)
  set(sources)
  foreach(d IN LISTS dir)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${d}/*.cpp ${PROJECT_SOURCE_DIR}/${d}/detail/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  # main.cpp belongs to the executable, not the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set_property(GLOBAL APPEND PROPERTY CD_EMPTY_LIBRARIES ${name})
    return()
  endif()
  cd_existing(deps ${ARGN})
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${deps})
  cd_target_defaults(${name})
endfunction()

# OUT = the given libraries without the ones declared so far whose folders are
# still empty. Declare a library before its users.
function(cd_existing out)
  get_property(empty GLOBAL PROPERTY CD_EMPTY_LIBRARIES)
  set(kept ${ARGN})
  if(empty)
    list(REMOVE_ITEM kept ${empty})
  endif()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# A GoogleTest program from every .cpp under tests/DIR, linked to the given
# libraries and the shared test helpers, registered with CTest case by case.
function(cd_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  cd_existing(deps ${ARGN})
  target_link_libraries(${name} PRIVATE cd_testsupport ${deps} GTest::gtest GTest::gtest_main)
  cd_target_defaults(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "CITYDASH_ASSETS=${PROJECT_SOURCE_DIR}/assets"
    # Tests that save settings write under the build folder, never the user's own data folder.
    ENVIRONMENT_MODIFICATION "XDG_DATA_HOME=set:${CMAKE_BINARY_DIR}/test-data")
endfunction()

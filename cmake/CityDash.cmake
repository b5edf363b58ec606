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
    CITYDASH_VERSION="${PROJECT_VERSION}"
    CITYDASH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# A library made of every .cpp in DIR and in its detail/ folder (a service's
# internals). Object libraries
# keep the component registrations in each file: a static archive would drop
# files nothing refers to by name.
function(cd_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/detail/*.cpp)
  # main.cpp belongs to the executable, not the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    # A service with no code yet still links as an empty library.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
  cd_target_defaults(${name})
endfunction()

# A GoogleTest program from every .cpp under tests/DIR, linked to the given
# libraries and the shared test helpers, registered with CTest case by case.
function(cd_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE cd_testsupport ${ARGN} GTest::gtest GTest::gtest_main)
  cd_target_defaults(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "CITYDASH_ASSETS=${PROJECT_SOURCE_DIR}/assets"
    # Tests that save settings write under the build folder, never the user's own data folder.
    ENVIRONMENT_MODIFICATION "XDG_DATA_HOME=set:${CMAKE_BINARY_DIR}/test-data")
endfunction()

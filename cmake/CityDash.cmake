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

# target_link_libraries(TARGET SCOPE ITEMS...), with each of our static
# libraries taken whole: a component registers itself from its own file, which
# nothing else names, and a plain archive would leave such files out. Our
# libraries must be declared before they are linked, so the graph has no cycle.
function(cd_link target scope)
  set(items)
  set(objects)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^cd_")
      if(NOT TARGET ${item})
        message(FATAL_ERROR "${target} links ${item}, which is not declared yet: declare a library after the ones it links")
      endif()
      get_target_property(type ${item} TYPE)
      if(type STREQUAL "OBJECT_LIBRARY")
        # Its objects go only to a direct user.
        list(APPEND objects ${item})
        continue()
      elseif(type STREQUAL "STATIC_LIBRARY" AND NOT item STREQUAL "cd_testsupport")
        # (The test helpers register nothing: a test takes the ones it calls.)
        set(item "$<LINK_LIBRARY:WHOLE_ARCHIVE,${item}>")
      endif()
    endif()
    list(APPEND items ${item})
  endforeach()
  target_link_libraries(${target} ${scope} ${objects})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # Through one interface library: CMake keeps a program's own list in its
    # order and names a library there again where another one needs it after
    # it, which a whole archive cannot bear; a dependency's list it sorts once.
    add_library(${target}_links INTERFACE)
    target_link_libraries(${target}_links INTERFACE ${items})
    target_link_libraries(${target} ${scope} ${target}_links)
  else()
    target_link_libraries(${target} ${scope} ${items})
  endif()
endfunction()

# A static library made of every .cpp in DIR and in its detail/ folder (a
# service's internals), linked to DEPS: exactly the libraries whose headers its
# sources include (scripts/check-layers holds each folder to its line), so
# that the graph of libraries is the layering of docs/decisions.md. A program
# that links a library gets all it links in turn, and a change to a source
# relinks only the programs that contain it.
function(cd_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/detail/*.cpp)
  # main.cpp belongs to the executable, not the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${dir}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  cd_link(${name} PUBLIC ${ARGN})
  cd_target_defaults(${name})
endfunction()

# A GoogleTest program from every .cpp under tests/DIR, linked to the given
# libraries and the shared test helpers, registered with CTest case by case.
# Its sources compile CITYDASH_TEST_BATCH at a time as one unit: each of them
# reads GoogleTest and the standard library, several times what the test itself
# holds, so a batch reads them once (a test's file-local names must then differ
# from the other tests' of its program; NO_BATCH keeps a program's sources apart).
function(cd_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(CITYDASH_TEST_BATCH GREATER 1 AND NOT "NO_BATCH" IN_LIST ARGN)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CITYDASH_TEST_BATCH})
  endif()
  list(REMOVE_ITEM ARGN NO_BATCH)
  # A test's own code runs once per case, and optimising it took half of its
  # compile time at -O3; what it tests, the libraries, keeps the build's level.
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
  cd_link(${name} PRIVATE cd_testsupport ${ARGN} GTest::gtest GTest::gtest_main)
  cd_target_defaults(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "CITYDASH_ASSETS=${PROJECT_SOURCE_DIR}/assets"
    # Tests that save settings write under the build folder, never the user's own data folder.
    ENVIRONMENT_MODIFICATION "XDG_DATA_HOME=set:${CMAKE_BINARY_DIR}/test-data")
endfunction()

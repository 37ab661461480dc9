# Precompiled headers: the standard headers nearly every source includes, and for the tests
# GoogleTest and GoogleMock, are parsed once per target instead of once per source.
option(QK_PCH "Precompile the common headers of each target" ON)
set(QK_PCH_COMUNS <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory> <string>
    <string_view> <vector>)

# Unity build: the sources of a target are compiled in batches, each batch one translation
# unit, so the headers they share are parsed and their inline code instantiated and optimized
# once per batch instead of once per source (on two cores it halves the sanitizer build).
# Names local to a source (anonymous namespaces, file statics) must therefore be distinct
# within its target. QK_UNITY=OFF compiles each source alone, e.g. while editing one file.
option(QK_UNITY "Compile the sources of each target in batches (unity build)" ON)
set(QK_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

function(qk_unity target)
  if(QK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QK_UNITY_BATCH})
    # GCC takes a source included by a batch for a header, and warns that a class deriving
    # from a type of an anonymous namespace (a test fixture) has internal linkage in it; in a
    # source of its own that is what the anonymous namespace is for.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# qk_module(<target> [RECURSE] [DEPS <targets>...])
# Builds a static library from every .cpp of the calling folder (tests live under tests/),
# with the repository root on the include path, so sources include
# "platform/win/WinTypes.h", "framework/Dma.h" and so on. RECURSE takes the sources of its
# sub-folders too (a module whose sources are grouped in folders, as the reports by family).
function(qk_module target)
  cmake_parse_arguments(QK "RECURSE" "" "DEPS" ${ARGN})
  if(QK_RECURSE)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(_srcs)
    add_library(${target} STATIC ${_srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${QK_DEPS})
    list(LENGTH _srcs _n)
    if(QK_PCH AND _n GREATER 3)
      target_precompile_headers(${target} PRIVATE ${QK_PCH_COMUNS})
    endif()
    qk_unity(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${QK_DEPS})
  endif()
endfunction()

# The precompiled header of the test programs: the common headers, <filesystem>, GoogleTest and
# GoogleMock, compiled once with qk_testsupport (whose flags are the test programs': -O0, see
# qk_tests) and used by every test program instead of once per program.
set(QK_PCH_TESTES ${QK_PCH_COMUNS} <filesystem> <gtest/gtest.h> <gmock/gmock.h>)

# qk_tests(<name> DEPS <targets>... [ENVIRONMENT <VAR=value>...] [SERIAL <suite>...] [OWN_PCH] [RECURSE])
# One test program per folder of tests/: every .cpp of the calling folder (RECURSE: and of its
# sub-folders, which mirror a module's sub-folders); ENVIRONMENT is set
# for each of its tests under ctest; the SERIAL suites measure the machine (its load, a server's
# threads and memory) and run with no other test beside them. OWN_PCH compiles the program's own precompiled header, for
# a program whose dependencies change the compile flags (Qt's -fPIC), which GCC would not load
# the shared one with.
function(qk_tests name)
  cmake_parse_arguments(QK "OWN_PCH;RECURSE" "" "DEPS;ENVIRONMENT;SERIAL" ${ARGN})
  if(QK_RECURSE)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${QK_DEPS} GTest::gtest_main GTest::gmock qk_testsupport)
  if(QK_PCH AND QK_OWN_PCH)
    target_precompile_headers(${name} PRIVATE ${QK_PCH_TESTES})
  elseif(QK_PCH)
    target_precompile_headers(${name} REUSE_FROM qk_testsupport)
  endif()
  qk_unity(${name})
  # The paths a test program is given (its data folder, the programs it runs) are absolute:
  # defined on the command line they would make every compile of the program another clone's
  # than the compiler cache's. They are the macros of a header of the build folder that each
  # source takes first (-include, after the precompiled header): only a batch that uses one
  # expands it.
  set(_caminhos "${CMAKE_CURRENT_BINARY_DIR}/${name}_caminhos.h")
  file(GENERATE OUTPUT ${_caminhos}
       CONTENT "// The paths of the build (qk_test_paths).\n$<JOIN:$<TARGET_GENEX_EVAL:${name},$<TARGET_PROPERTY:${name},QK_CAMINHOS>>,\n>\n")
  target_compile_options(${name} PRIVATE "SHELL:-include ${_caminhos}")
  qk_test_paths(${name} QK_TEST_DATA_DIR "${CMAKE_CURRENT_SOURCE_DIR}/data")
  # GoogleTest's macros make large functions that the optimizer takes two to three times
  # longer over than the parser; the code under test keeps its build type's optimization.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Asan>:-O0>)
  # One ctest test per suite, not per case: a sanitizer build's process start costs about
  # half a second of CPU, which one process per case paid some 1,500 times. ctest shows a
  # line per suite and, for a failing one, the whole output of its cases.
  set(_suites "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  string(REPLACE ";" "$<SEMICOLON>" _ambiente "${QK_ENVIRONMENT}")
  string(REPLACE ";" "$<SEMICOLON>" _sozinhas "${QK_SERIAL}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}> -D TEST_WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -D CTEST_FILE=${_suites} "-D TEST_ENVIRONMENT=${_ambiente}" "-D TEST_SERIAL=${_sozinhas}" -P ${PROJECT_SOURCE_DIR}/cmake/QKSuites.cmake
    BYPRODUCTS ${_suites}
    VERBATIM)
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE ${_include}
    "if(EXISTS [==[${_suites}]==])\n"
    "  include([==[${_suites}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# qk_test_paths(<test program> <MACRO> <path> [<MACRO> <path>]...)
# Defines each MACRO as the path (a string literal; generator expressions allowed, such as
# $<TARGET_FILE:...>) in the test program's header of paths (see qk_tests).
function(qk_test_paths name)
  set(_args ${ARGN})
  while(_args)
    list(POP_FRONT _args _macro _caminho)
    set_property(TARGET ${name} APPEND PROPERTY QK_CAMINHOS "#define ${_macro} \"${_caminho}\"")
  endwhile()
endfunction()

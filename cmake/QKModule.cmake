# Precompiled headers: the standard headers nearly every source includes, and for the tests
# GoogleTest and GoogleMock, are parsed once per target instead of once per source.
option(QK_PCH "Precompile the common headers of each target" ON)
set(QK_PCH_COMUNS <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory> <string>
    <string_view> <vector>)

# qk_module(<target> [DEPS <targets>...])
# Builds a static library from every .cpp of the calling folder (tests live under tests/),
# with the repository root on the include path, so sources include
# "platform/win/WinTypes.h", "framework/Dma.h" and so on.
function(qk_module target)
  cmake_parse_arguments(QK "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    add_library(${target} STATIC ${_srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${QK_DEPS})
    list(LENGTH _srcs _n)
    if(QK_PCH AND _n GREATER 3)
      target_precompile_headers(${target} PRIVATE ${QK_PCH_COMUNS})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${QK_DEPS})
  endif()
endfunction()

# qk_tests(<name> DEPS <targets>... [ENVIRONMENT <VAR=value>...])
# One test program per folder of tests/: every .cpp of the calling folder; ENVIRONMENT is set
# for each of its tests under ctest.
function(qk_tests name)
  cmake_parse_arguments(QK "" "" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${QK_DEPS} GTest::gtest_main GTest::gmock qk_testsupport)
  if(QK_PCH)
    target_precompile_headers(${name} PRIVATE ${QK_PCH_COMUNS} <filesystem> <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_compile_definitions(${name} PRIVATE QK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # Parameterized cases are named by their index: their printed values may be long or carry
  # Latin-1 bytes, which make ctest's one line per test unreadable.
  if(QK_ENVIRONMENT)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES
                         PROPERTIES TIMEOUT 300 ENVIRONMENT "${QK_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES PROPERTIES TIMEOUT 300)
  endif()
endfunction()

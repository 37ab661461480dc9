# Run after a test program is built: lists its GoogleTest suites and writes one ctest test
# per suite (a fixture, or one instantiation of a parameterized suite), which runs the
# program filtered to that suite.
#   -D TEST_EXECUTABLE=<program> -D TEST_WORKDIR=<folder> -D CTEST_FILE=<file to write>
#   [-D TEST_ENVIRONMENT=<VAR=value;...>]  set for each of the program's tests
#   [-D TEST_SERIAL=<suite;...>]  suites that run with no other test beside them
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKDIR}"
                OUTPUT_VARIABLE _saida ERROR_VARIABLE _erros RESULT_VARIABLE _rc TIMEOUT 60)
if(NOT _rc EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${_rc}):\n${_saida}${_erros}")
endif()
string(REPLACE ";" "\\;" _saida "${_saida}")
string(REPLACE "\n" ";" _linhas "${_saida}")
set(_texto "")
set(_ambiente "")
if(TEST_ENVIRONMENT)
  set(_ambiente " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
endif()
foreach(_linha IN LISTS _linhas)
  # Suite lines start in the first column and end with '.' (a typed suite adds a comment).
  if(_linha MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(_suite "${CMAKE_MATCH_1}")
    set(_sozinha "")
    if("${_suite}" IN_LIST TEST_SERIAL)
      set(_sozinha " RUN_SERIAL TRUE")
    endif()
    string(APPEND _texto
      "add_test([==[${_suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
      "set_tests_properties([==[${_suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKDIR}]==] TIMEOUT 600${_sozinha}${_ambiente})\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${_texto}")

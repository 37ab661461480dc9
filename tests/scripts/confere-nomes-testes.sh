#!/usr/bin/env bash
# Every test name that ctest shows (a GoogleTest suite of a test program) is printable ASCII
# and at most 100 characters, so that its one line stays one readable line. $1: the build folder.
set -euo pipefail
export LC_ALL=C
grep -h -o -P '^add_test\(\[==\[\K[^]]*' "$1"/tests/*/*_suites.cmake |
  awk 'length($0) > 100 || /[^ -~]/ { print "nome de teste inadequado: " $0; ruins = 1 } END { exit ruins }'

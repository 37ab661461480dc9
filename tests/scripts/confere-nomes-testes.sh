#!/usr/bin/env bash
# Every test name that ctest shows is printable ASCII and at most 100 characters, so that its
# one line per test stays one readable line. $1: the build folder.
set -euo pipefail
export LC_ALL=C
falhas=0
for arquivo in "$1"/tests/*/*_tests.cmake; do
  while IFS= read -r nome; do
    if grep -q -P '[^\x20-\x7e]' <<<"$nome" || ((${#nome} > 100)); then
      echo "nome de teste inadequado: $nome"
      falhas=1
    fi
  done < <(grep -o -P '^add_test\(\[=\[\K[^]]*' "$arquivo")
done
exit "$falhas"

#!/usr/bin/env bash
# scripts/run given a bad option of its own ($1: the build folder): a --build or --demo with
# no folder, a --build folder that is not there or holds no build. Each ends with status 2
# and one line that names the option and what is wrong, before anything is built, seeded or
# printed (no shell's or tool's raw error).
set -uo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "$1")"
pasta="$(mktemp -d)"
trap 'rm -rf "$pasta"' EXIT
falha() { echo "FALHA: $*"; exit 1; }

mkdir -p "$pasta/vazia"
# Each case: the arguments (separated by |) and the line expected on standard error.
casos=(
  "--build|scripts/run: option --build needs a folder: --build DIR (see scripts/run --help)"
  "--build --demo $pasta/demo CP0003Especies|scripts/run: --build --demo: there is no such folder (give the folder of a build, such as build) (see scripts/run --help)"
  "--build $pasta/nada CP0003Especies|scripts/run: --build $pasta/nada: there is no such folder (give the folder of a build, such as build) (see scripts/run --help)"
  "--build $pasta/vazia CP0003Especies|scripts/run: --build $pasta/vazia: $pasta/vazia/ZTCPGeradorS/server/ZTCPGeradorS is not there: build it first (cmake --build $pasta/vazia), or leave --build out (see scripts/run --help)"
  "--build $build --demo|scripts/run: option --demo needs a folder: --demo DIR (see scripts/run --help)"
)
for caso in "${casos[@]}"; do
  read -r -a argumentos <<<"${caso%%|*}"
  esperado="${caso#*|}"
  erros="$("$raiz/scripts/run" "${argumentos[@]}" </dev/null 2>&1 >"$pasta/saida")"
  codigo=$?
  echo "scripts/run ${argumentos[*]} -> $codigo"
  echo "$erros"
  [[ $codigo -eq 2 ]] || falha "${argumentos[*]}: saída $codigo, esperada 2"
  [[ "$erros" == "$esperado" ]] || falha "${argumentos[*]}: esperado \"$esperado\""
  [[ ! -s "$pasta/saida" ]] || falha "${argumentos[*]}: escreveu na saída padrão"
  [[ ! -e "$pasta/demo" ]] || falha "${argumentos[*]}: semeou a demonstração"
done
exit 0

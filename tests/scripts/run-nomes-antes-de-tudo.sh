#!/usr/bin/env bash
# scripts/run asked for an unknown report checks the names before anything is built, seeded or
# changed ($1: the build folder):
#  - without --build, in a copy of the tree whose scripts/install-deps only notes that it was
#    called: status 2, the unknown name said, nothing installed, configured, built or seeded;
#  - with --build, on a demo folder not yet seeded, beside every request file the seeder writes
#    (which are known before the seeding): status 2, the unknown name alone said, the demo
#    folder not made.
set -uo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "$1")"
pasta="$(mktemp -d)"
trap 'rm -rf "$pasta"' EXIT
falha() { echo "FALHA: $*"; exit 1; }

# A tree of its own with scripts/run and the seeder's table; its install step leaves a mark.
arvore="$pasta/arvore"
mkdir -p "$arvore/scripts" "$arvore/tools"
cp "$raiz/scripts/run" "$arvore/scripts/run"
cp "$raiz/tools/RelatoriosDemo.h" "$arvore/tools/RelatoriosDemo.h"
printf '#!/usr/bin/env bash\ntouch "%s/instalou"\nexit 1\n' "$pasta" >"$arvore/scripts/install-deps"
chmod +x "$arvore/scripts/install-deps"
erros="$("$arvore/scripts/run" CP0003Especies NOPE </dev/null 2>&1 >"$pasta/saida1")"
codigo=$?
echo "$erros"
cat "$pasta/saida1"
[[ $codigo -eq 2 ]] || falha "sem --build: saída $codigo, esperada 2"
grep -qxF "scripts/run: unknown report NOPE: there is no demo/relatorios/NOPE.pedido" <<<"$erros" ||
  falha "sem --build: o nome desconhecido"
grep -q "CP0003Especies" <<<"$erros" && falha "sem --build: um nome da demonstração dado como desconhecido"
[[ ! -e "$pasta/instalou" ]] || falha "sem --build: instalou antes de conferir os nomes"
[[ ! -e "$arvore/build" && ! -e "$arvore/demo" ]] || falha "sem --build: criou build/ ou demo/"
[[ ! -s "$pasta/saida1" ]] || falha "sem --build: escreveu antes de conferir os nomes"

# Every request file the seeder writes, in a folder of its own.
mkdir -p "$pasta/semente/dados" "$pasta/semente/relatorios"
QK_REGISTRY="$pasta/semente/registry.reg" "$build/tools/qk-seed-demo" "$pasta/semente/dados" \
  --relatorios "$pasta/semente/relatorios" >/dev/null || falha "a semeadura"
nomes=()
for pedido in "$pasta/semente/relatorios"/*.pedido; do nomes+=("$(basename "$pedido")"); done
((${#nomes[@]} >= 50)) || falha "${#nomes[@]} arquivos de pedido"

erros="$("$raiz/scripts/run" --build "$build" --demo "$pasta/demo" "${nomes[@]}" NOPE </dev/null 2>&1 \
  >"$pasta/saida2")"
codigo=$?
echo "$erros"
cat "$pasta/saida2"
[[ $codigo -eq 2 ]] || falha "com --build: saída $codigo, esperada 2"
[[ $(grep -c "unknown report" <<<"$erros") -eq 1 ]] || falha "com --build: só NOPE é desconhecido"
grep -qxF "scripts/run: unknown report NOPE: there is no $pasta/demo/relatorios/NOPE.pedido" <<<"$erros" ||
  falha "com --build: o nome desconhecido"
[[ ! -e "$pasta/demo" ]] || falha "com --build: semeou a demonstração antes de conferir os nomes"
[[ ! -s "$pasta/saida2" ]] || falha "com --build: escreveu antes de conferir os nomes"
exit 0

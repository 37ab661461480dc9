#!/usr/bin/env bash
# scripts/run against a tree already built ($1: the build folder), asked for two unknown
# reports beside a known one: it names both, says how to list the known ones and ends with
# status 2 before it prints anything.
set -uo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "$1")"
pasta="$(mktemp -d)"
trap 'rm -rf "$pasta"' EXIT
falha() { echo "FALHA: $*"; exit 1; }

erros="$("$raiz/scripts/run" --build "$build" --demo "$pasta/demo" CP0003Especies CP9999Nada \
  Outro.pedido </dev/null 2>&1 >"$pasta/saida")"
codigo=$?
echo "$erros"
cat "$pasta/saida"

[[ $codigo -eq 2 ]] || falha "saída $codigo, esperada 2"
grep -qxF "scripts/run: unknown report CP9999Nada: there is no $pasta/demo/relatorios/CP9999Nada.pedido" \
  <<<"$erros" || falha "o primeiro nome desconhecido"
grep -qxF "scripts/run: unknown report Outro: there is no $pasta/demo/relatorios/Outro.pedido" <<<"$erros" ||
  falha "o segundo nome desconhecido"
grep -qF "ls $pasta/demo/relatorios/*.pedido" <<<"$erros" || falha "como listar os relatórios"
grep -q "Printing" "$pasta/saida" && falha "imprimiu antes de conferir os nomes"
[[ ! -e "$pasta/demo/saida/CP0003Especies.txt" ]] || falha "o relatório conhecido foi impresso"
exit 0

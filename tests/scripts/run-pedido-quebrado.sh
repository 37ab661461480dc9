#!/usr/bin/env bash
# scripts/run against a tree already built ($1: the build folder), on a demo folder of its
# own with a broken request file beside two good ones: one line per report, the table and the
# count line, each report in its file, the broken one's messages in its .err, fewer than 200
# lines in all, and a status that is not 0.
set -uo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "$1")"
pasta="$(mktemp -d)"
trap 'rm -rf "$pasta"' EXIT
falha() { echo "FALHA: $*"; exit 1; }

mkdir -p "$pasta/demo/relatorios"
printf 'sEmpresa=DEMO\nhMetodoAcesso=3\nsNomeArquivoADR=CP0003Especies.rel\nsCor=azul\n' \
  >"$pasta/demo/relatorios/CP9999Quebrado.pedido"
# The servers end by themselves 1 s after their last client instead of 5, so that scripts/run's
# 10 s wait for them has room to spare when the machine is loaded (a sanitizer build, the other
# tests at once); one still there after it would print a line after the summary.
export QK_GERADOR_IDLE_MS=1000 QK_FORMULAS_IDLE_MS=1000
saida="$("$raiz/scripts/run" --build "$build" --demo "$pasta/demo" CP0003Especies CP0014MoedasEspecies \
  CP9999Quebrado.pedido </dev/null 2>&1)"
codigo=$?
echo "$saida"

[[ $codigo -eq 1 ]] || falha "saída $codigo, esperada 1"
linhas=$(wc -l <<<"$saida")
((linhas < 200)) || falha "$linhas linhas"
[[ "$(tail -n 1 <<<"$saida")" == "2 of 3 reports printed, 1 failed." ]] || falha "última linha"
s="$pasta/demo/saida"
# The species listing: one page of 66 lines; the currency report by species: one page too.
grep -qE "^3 +CP0003Especies +1 p\., 66 lines +printed +$s/CP0003Especies.txt$" <<<"$saida" || falha "linha da tabela (3)"
grep -qE "^17 +CP0014MoedasEspecies +1 p\., 66 lines +printed +$s/CP0014MoedasEspecies.txt$" <<<"$saida" ||
  falha "linha da tabela (17)"
grep -qE "^3 +CP9999Quebrado +- +FAILED \(exit 2\) +$s/CP9999Quebrado.err$" <<<"$saida" || falha "linha da tabela (quebrado)"
[[ $(wc -l <"$s/CP0003Especies.txt") -eq 66 ]] || falha "arquivo do relatório 3"
[[ ! -e "$s/CP9999Quebrado.txt" ]] || falha "o pedido quebrado deixou um relatório"
grep -q "Campo desconhecido: sCor" "$s/CP9999Quebrado.err" || falha "mensagem do cliente no .err"
grep -q "Campo desconhecido: sCor" <<<"$saida" || falha "mensagem do cliente na tela"
exit 0

#!/usr/bin/env bash
# scripts/run against a tree already built ($1: the build folder), every report of the demo:
# the lines and the table in report-number order, the posting-off report 32 before the posting
# one (so that it runs on entries that carry no posting key yet), every report printed.
set -uo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "$1")"
pasta="$(mktemp -d)"
trap 'rm -rf "$pasta"' EXIT
falha() { echo "FALHA: $*"; exit 1; }

# The servers end 1 s after their last client (scripts/run waits 10 s for them at its end).
export QK_GERADOR_IDLE_MS=1000 QK_FORMULAS_IDLE_MS=1000
saida="$("$raiz/scripts/run" --build "$build" --demo "$pasta/demo" </dev/null 2>&1)"
codigo=$?
echo "$saida"
[[ $codigo -eq 0 ]] || falha "saída $codigo"
[[ "$(tail -n 1 <<<"$saida")" =~ ^([0-9]+)\ of\ ([0-9]+)\ reports\ printed,\ 0\ failed\.$ ]] || falha "última linha"
total=${BASH_REMATCH[2]}
((total >= 50)) || falha "$total relatórios"

# The lines while it prints ("  N   NAME   status") and the table's ("N    NAME   size ..."), each
# in its order.
linhas="$(sed -n '/^Printing /,/^$/p' <<<"$saida" | sed -n 's/^  \([0-9]\+\) \+\(CP[0-9A-Za-z]*\) .*/\1 \2/p')"
tabela="$(sed -n '/^No\. /,/^$/p' <<<"$saida" | sed -n 's/^\([0-9]\+\) \+\(CP[0-9A-Za-z]*\) .*/\1 \2/p')"
for lista in "$linhas" "$tabela"; do
  [[ $(wc -l <<<"$lista") -eq $total ]] || falha "$(wc -l <<<"$lista") linhas de $total"
  cut -d ' ' -f 1 <<<"$lista" | sort -n -c || falha "fora da ordem dos números: $(cut -d ' ' -f 1 <<<"$lista" | tr '\n' ' ')"
  sem="$(grep -n ' CP0032ContabilizacaoSemPostar$' <<<"$lista" | cut -d : -f 1)"
  com="$(grep -n ' CP0032Contabilizacao$' <<<"$lista" | cut -d : -f 1)"
  [[ -n $sem && -n $com ]] && ((sem < com)) || falha "o relatório 32 sem postar não vem antes do que posta"
done
[[ "$linhas" == "$tabela" ]] || falha "as linhas e a tabela em ordens diferentes"
exit 0

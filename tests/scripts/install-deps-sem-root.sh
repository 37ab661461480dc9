#!/usr/bin/env bash
# scripts/install-deps run by a user who is not root, on a machine without sudo, where
# packages are missing: it names them and says how to install them, and stops with 1.
set -uo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
pasta="$(mktemp -d)"
trap 'rm -rf "$pasta"' EXIT
printf '#!/bin/sh\necho 1000\n' >"$pasta/id"
printf '#!/bin/sh\nexit 1\n' >"$pasta/dpkg-query"
chmod +x "$pasta/id" "$pasta/dpkg-query"
ln -s "$(command -v grep)" "$pasta/grep"
saida="$(PATH="$pasta" "$(command -v bash)" "$raiz/scripts/install-deps" 2>&1)"
codigo=$?
echo "$saida"
[[ $codigo -eq 1 ]] || { echo "saída $codigo, esperada 1"; exit 1; }
grep -q "These packages are missing: g++" <<<"$saida" || { echo "faltou a lista de pacotes"; exit 1; }
grep -q "install sudo" <<<"$saida" || { echo "faltou como instalar"; exit 1; }

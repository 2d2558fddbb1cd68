#!/usr/bin/env bash
# Mede a importação de cada planilha hostil no tamanho real (tempo, pico de memória, pico de disco na pasta
# de estado e a mensagem), com o servico-demo da predefinição release. Cada execução roda com 4 GB de
# memória virtual e 90 s no máximo, para uma forma ainda sem limite não derrubar a máquina.
# MENTIR=1: as entradas declaram o tamanho comprimido como o descomprimido.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"
exe="${SERVICO:-build/release/bin/servico-demo}"
pasta="build/planilhas-hostis${MENTIR:+-mentem}"
if [[ -z "${SERVICO:-}" ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${NUCLEOS:-3}" --target servico-demo
fi
[[ -d "$pasta" ]] || /usr/bin/python3 fuzz/gerar_planilhas_hostis.py real "$pasta"
trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT
for f in "$pasta"/*; do
  estado="$trabalho/estado"
  rm -rf "$estado"
  mkdir -p "$estado"
  ( ulimit -v 4000000
    exec timeout 90 /usr/bin/time -f "%e %M" -o "$trabalho/tempo" "$exe" --importar "$f" --mes 2025-01 \
      --estado "$estado" > "$trabalho/saida" 2>&1 ) &
  pid=$!
  disco=0
  while kill -0 "$pid" 2>/dev/null; do
    d=$(du -sk "$estado" 2>/dev/null | cut -f1)
    (( d > disco )) && disco=$d
    sleep 0.2
  done
  codigo=0
  wait "$pid" || codigo=$?
  read -r segundos pico < <(tail -1 "$trabalho/tempo")
  mensagem=$(grep -v "linhas lidas\|^Importando\|^Planilha dentro" "$trabalho/saida" | tail -1 | cut -c1-160)
  printf "%-32s %9s bytes  saída %-3s %7s s %8s KB  disco %8s KB  %s\n" \
    "$(basename "$f" | sed 's/^SINAPI_Referência_2025_01-//')" "$(stat -c %s "$f")" "$codigo" "$segundos" \
    "$pico" "$disco" "$mensagem"
done

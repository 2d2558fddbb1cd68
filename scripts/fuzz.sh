#!/usr/bin/env bash
# Constrói os alvos de fuzzing com clang e roda cada um por um tempo limitado (TEMPO segundos, padrão 60).
# As sementes do repositório (fuzz/corpus/<alvo>) não são alteradas: o corpo de trabalho fica em build/fuzz.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

TARVELINDARO_EXTRAS=fuzz bash scripts/instalar-dependencias.sh
tempo="${TEMPO:-60}"
nucleos=$(nproc 2>/dev/null || echo 2)
(( nucleos > 8 )) && nucleos=8

cmake --preset fuzz
cmake --build --preset fuzz -j "$nucleos"

falhou=0
for alvo in fuzz_pagina fuzz_historico fuzz_ini fuzz_envelope fuzz_xlsx fuzz_orcamento; do
  nome="${alvo#fuzz_}"
  trabalho="build/fuzz/corpus/$nome"
  falhas="build/fuzz/falhas/$nome"
  mkdir -p "$trabalho" "$falhas"
  cp -n fuzz/corpus/"$nome"/* "$trabalho"/ 2>/dev/null || true
  # A planilha vem de fora: nenhuma entrada do leitor de XLSX pode custar mais de um segundo.
  limite=10
  [[ "$alvo" == fuzz_xlsx ]] && limite=1
  echo "== $alvo por ${tempo}s"
  if ! "build/fuzz/fuzz/$alvo" -max_total_time="$tempo" -max_len=65536 -timeout="$limite" -rss_limit_mb=2048 \
       -artifact_prefix="$falhas/" -print_final_stats=1 "$trabalho" 2> "build/fuzz/$alvo.log"; then
    echo "FALHA em $alvo: veja build/fuzz/$alvo.log e $falhas/"
    falhou=1
  fi
  tail -n 3 "build/fuzz/$alvo.log"
done
exit $falhou

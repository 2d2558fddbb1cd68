#!/usr/bin/env bash
# Constrói e roda todos os benchmarks (otimizado) e escreve um relatório curto com figura, piso e razão.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

TARVELINDARO_EXTRAS=bench bash scripts/instalar-dependencias.sh

nucleos=$(nproc 2>/dev/null || echo 2)
(( nucleos > 8 )) && nucleos=8
alvos=(bench_importacao bench_planilhas_hostis bench_cache bench_curva_abc bench_exportacao bench_todas_paginas bench_https bench_rede bench_comparacao bench_orcamento bench_janelas_pagina bench_janelas_inicio bench_janelas_grafico bench_janelas_impressao bench_janelas_espera bench_janelas_detalhe bench_janelas_orcamento bench_minimo_qt servico-demo)

cmake --preset bench
cmake --build --preset bench -j "$nucleos" --target "${alvos[@]}"

saida="build/bench/resultados"
mkdir -p "$saida"
export QT_QPA_PLATFORM=offscreen
for b in bench_importacao bench_planilhas_hostis bench_cache bench_curva_abc bench_exportacao bench_todas_paginas bench_https bench_rede bench_comparacao bench_orcamento bench_janelas_pagina bench_janelas_inicio bench_janelas_grafico bench_janelas_impressao bench_janelas_espera bench_janelas_detalhe bench_janelas_orcamento; do
  echo "== $b"
  "build/bench/bench/$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=console --benchmark_out_format=json --benchmark_out="$saida/$b.json"
done

python3 scripts/relatorio-bench.py "$saida" > build/bench/relatorio-bench.md
echo
cat build/bench/relatorio-bench.md

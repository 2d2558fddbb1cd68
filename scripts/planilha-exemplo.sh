#!/usr/bin/env bash
# Escreve a planilha de exemplo (quatro insumos, quatro composições, um ciclo no analítico) no layout da
# planilha mensal do SINAPI, para a importação do serviço de demonstração. Funciona num clone novo:
# instala o que faltar, constrói só o gerador numa pasta própria e o roda.
# Uso: bash scripts/planilha-exemplo.sh [ARQUIVO.xlsx]
# (padrão: build/planilha-exemplo/SINAPI_Referência_2025_01.xlsx; o mês sai do nome do arquivo)
set -euo pipefail
inicio="$PWD"
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

CONSTRUCAO="${TARVELINDARO_PLANILHA_CONSTRUCAO:-$raiz/build/planilha-exemplo}"
arquivo="${1:-$CONSTRUCAO/SINAPI_Referência_2025_01.xlsx}"
[[ "$arquivo" = /* ]] || arquivo="$inicio/$arquivo"

bash scripts/instalar-dependencias.sh >/dev/null

# O gerador mora com os testes da importação; janelas e serviço não são construídos.
cmake -S . -B "$CONSTRUCAO" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELINDARO_TESTES=ON \
  -DTARVELINDARO_JANELAS=OFF -DTARVELINDARO_SERVICO_DEMO=OFF >/dev/null
cmake --build "$CONSTRUCAO" --target planilha-exemplo >/dev/null
gerador="$(find "$CONSTRUCAO" -type f -name planilha-exemplo -perm -u+x | head -n 1)"
if [[ -z "$gerador" ]]; then
  echo "Executável planilha-exemplo não encontrado em $CONSTRUCAO." >&2
  exit 1
fi
mkdir -p "$(dirname "$arquivo")"
"$gerador" "$arquivo"

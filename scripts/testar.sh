#!/usr/bin/env bash
# Instala o que faltar, confere a formatação, constrói em modo de depuração (ASan e UBSan, avisos como erros) e roda todos os testes.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

bash scripts/instalar-dependencias.sh
# O vcpkg.json tem de listar toda biblioteca que os arquivos CMake procuram.
cmake -DRAIZ="$raiz" -P cmake/ConferirVcpkg.cmake

# Fontes fora da formatação do projeto reprovam antes de construir.
cmake -DMODO=conferir -P cmake/FormatarFontes.cmake

# Poucos núcleos bastam: a máquina de integração pode ter só dois.
nucleos=$(nproc 2>/dev/null || echo 2)
(( nucleos > 8 )) && nucleos=8

cmake --preset debug
cmake --build --preset debug -j "$nucleos"
ctest --preset debug -j "$nucleos"

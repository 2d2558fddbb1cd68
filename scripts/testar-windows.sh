#!/usr/bin/env bash
# Ramo Windows do núcleo de preferências (src/config e o que ele usa): compila com mingw-w64 junto com
# o executável de teste de tests/windows e roda sob Wine. Fora da integração: instala mingw e Wine
# quando faltam. libcurl, SQLite e Qt não existem para mingw aqui, por isso só config/.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

bash scripts/instalar-ferramentas.sh windows

compilador=x86_64-w64-mingw32-g++-posix
# O pacote wine64 do Debian põe o carregador em /usr/lib/wine; /usr/bin/wine64 só vem com o pacote wine.
wine="$(command -v wine64 || true)"
[[ -z "$wine" && -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64
if [[ -z "$wine" ]]; then
  echo "wine64 não encontrado." >&2
  exit 1
fi

saida="$raiz/build/windows"
mkdir -p "$saida/inc"
# Só o cabeçalho do nlohmann/json do sistema: o resto de /usr/include não serve para mingw.
ln -sfn /usr/include/nlohmann "$saida/inc/nlohmann"

# O ramo POSIX da plataforma fica de fora, como o CMake faz no Windows.
fontes=(src/config/uConfiguracoes.cpp src/config/uIni.cpp src/config/uPlataforma.cpp
  src/config/uPlataformaWindows.cpp src/app/uDominio.cpp tests/windows/TesteConfigWindows.cpp)
# O nome com acentos faz parte do teste: o nome da aplicação sai do executável.
exe="$saida/testes-configuração.exe"
echo "== compilando com $compilador"
"$compilador" -std=c++20 -O1 -g -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Werror \
  -DUNICODE -D_UNICODE -Isrc -isystem "$saida/inc" "${fontes[@]}" -static -o "$exe"
# O núcleo do cliente não usa o winsock: o ramo Windows do serviço (parada e socket de escuta) só é
# compilado, com o winsock que só ele liga.
echo "== compilando servico-demo/sistema para Windows"
"$compilador" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -DUNICODE -D_UNICODE -Iservico-demo \
  -c servico-demo/sistema/SistemaWindows.cpp -o "$saida/SistemaWindows.o"

echo "== rodando sob Wine ($wine)"
export WINEPREFIX="$saida/prefixo-wine"
export WINEDEBUG=-all
# Sem tela: o Wine não precisa de janela para um programa de console.
unset DISPLAY WAYLAND_DISPLAY
# Um Windows em português do Brasil, como o de quem usa o programa: os textos de erro do sistema vêm
# em português e na página de código ANSI (1252), o que obriga a convertê-los para UTF-8. O Wine tira a
# localidade do ambiente; uma localidade pt_BR.UTF-8 própria (sem mexer nas do sistema) mantém os
# nomes de arquivo em UTF-8 do lado do Linux.
localidades="$saida/localidades"
if [[ ! -d "$localidades/pt_BR.UTF-8" ]]; then
  mkdir -p "$localidades"
  localedef -i pt_BR -f UTF-8 "$localidades/pt_BR.UTF-8"
fi
if [[ ! -d "$WINEPREFIX" ]]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
env LOCPATH="$localidades" LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 "$wine" "$exe"

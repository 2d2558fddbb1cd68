#!/usr/bin/env bash
# Instala, quando faltam, as ferramentas dos roteiros que não fazem parte dos testes comuns:
#   pacote      dpkg-dev (dpkg-shlibdeps) e lintian, para o pacote Debian;
#   sistema     debootstrap, para a prova num sistema limpo;
#   windows     mingw-w64 e Wine, para o ramo Windows do núcleo.
# Uso: bash scripts/instalar-ferramentas.sh GRUPO...
set -euo pipefail

PACOTES=()
for grupo in "$@"; do
  case "$grupo" in
    pacote) PACOTES+=(dpkg-dev lintian gzip) ;;
    sistema) PACOTES+=(debootstrap) ;;
    windows) PACOTES+=(g++-mingw-w64-x86-64-posix wine64) ;;
    *) echo "Grupo desconhecido: $grupo" >&2; exit 2 ;;
  esac
done

faltam=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltam+=("$p")
  fi
done
((${#faltam[@]} == 0)) && exit 0

SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo"
fi
echo "Instalando: ${faltam[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${faltam[@]}"

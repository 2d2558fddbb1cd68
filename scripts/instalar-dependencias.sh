#!/usr/bin/env bash
# Instala os pacotes Debian de que a construção, os testes e a demonstração precisam.
# Idempotente: só chama o apt-get quando falta algum pacote.
set -euo pipefail

PACOTES=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-translations-l10n
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  nlohmann-json3-dev libsqlite3-dev
  libcpp-httplib-dev zlib1g-dev libbrotli-dev libjpeg62-turbo-dev
  libzip-dev libexpat1-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  # Substituta da Segoe UI, com medidas próximas (registrada no início do programa).
  fonts-crosextra-carlito
  clang-format
  python3 python3-openpyxl poppler-utils
  # Leitor independente das saídas em CSV, TSV e HTML nos testes (quantas células viram fórmula).
  libreoffice-calc-nogui
)
if [[ "${TARVELINDARO_EXTRAS:-}" == *bench* ]]; then
  PACOTES+=(python3)
fi
if [[ "${TARVELINDARO_EXTRAS:-}" == *fuzz* ]]; then
  PACOTES+=(clang libclang-rt-14-dev)
fi

faltam=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltam+=("$p")
  fi
done

if ((${#faltam[@]} == 0)); then
  echo "Dependências já instaladas."
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo"
fi
echo "Instalando: ${faltam[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${faltam[@]}"

#!/usr/bin/env bash
# Constrói o pacote Debian (versão final, sem testes nem serviço de demonstração), passa o lintian e
# mostra o arquivo e a linha de dependências. Opções de construção extras vão para o cmake, por exemplo:
#   bash scripts/pacote.sh -DTARVELINDARO_PACOTE_FONTE=fonts-dejavu-core
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

bash scripts/instalar-dependencias.sh
bash scripts/instalar-ferramentas.sh pacote

nucleos="${NUCLEOS:-$(nproc 2>/dev/null || echo 2)}"
(( nucleos > 8 )) && nucleos=8

construcao="$raiz/build/pacote"
# As opções de proteção de todo pacote Debian (fortify, stack protector, relro, bindnow).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$construcao" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DTARVELINDARO_TESTES=OFF -DTARVELINDARO_SERVICO_DEMO=OFF -DTARVELINDARO_BENCH=OFF -DTARVELINDARO_FUZZ=OFF \
  "$@" >/dev/null
cmake --build "$construcao" -j "$nucleos"
rm -f "$construcao"/*.deb
(cd "$construcao" && cpack -G DEB)

shopt -s nullglob
pacotes=("$construcao"/tarvelindaro-consulta_*_amd64.deb)
if ((${#pacotes[@]} != 1)); then
  echo "Esperava um pacote tarvelindaro-consulta_*_amd64.deb em $construcao." >&2
  exit 1
fi
deb="${pacotes[0]}"

echo "== lintian"
# Só erros reprovam; os avisos ficam à vista.
lintian --tag-display-limit 0 "$deb" || { echo "lintian encontrou erros em $deb." >&2; exit 1; }

echo "== conteúdo"
dpkg-deb --contents "$deb" | awk '{print $6, $7, $8}'
echo
echo "Depends: $(dpkg-deb --field "$deb" Depends)"
echo "Pacote: $deb"

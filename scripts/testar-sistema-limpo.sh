#!/usr/bin/env bash
# Prova do pacote num Debian 12 mínimo, sem nada além do que o próprio pacote puxa: constrói o pacote,
# cria uma raiz nova com debootstrap (a base baixada fica em build/sistema-limpo e é reaproveitada),
# instala o pacote com apt-get, confere com ldd que toda biblioteca é achada e inicia o programa
# instalado, fora da tela, por alguns segundos. A última linha diz se deu certo.
# Precisa de root e do espelho Debian (TARVELINDARO_ESPELHO); leva alguns minutos. Fora da integração.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

if [[ $(id -u) -ne 0 ]]; then
  echo "RESULTADO: não testado: precisa de root (sudo bash scripts/testar-sistema-limpo.sh)."
  exit 1
fi

ESPELHO="${TARVELINDARO_ESPELHO:-http://deb.debian.org/debian}"
SEGUNDOS="${TARVELINDARO_SEGUNDOS:-6}"
trabalho="$raiz/build/sistema-limpo"
base="$trabalho/debian12-minbase.tar.gz"
sistema="$trabalho/raiz"
programa=/usr/libexec/tarvelindaro-consulta/TarvelindaroConsulta
mkdir -p "$trabalho"

etapa="início"
sucesso=0
pid_programa=""

desmontar() {
  for ponto in "$sistema/proc" "$sistema/dev/pts"; do
    if mountpoint -q "$ponto" 2>/dev/null; then
      umount "$ponto" || umount -l "$ponto"
    fi
  done
}

# Apaga a raiz só depois de desmontar tudo; --one-file-system não atravessa uma montagem que restou.
apagar_sistema() {
  desmontar
  if [[ -d "$sistema" ]]; then
    rm -rf --one-file-system "$sistema"
  fi
}

terminar() {
  local codigo=$?
  if [[ -n "$pid_programa" ]] && kill -0 "$pid_programa" 2>/dev/null; then
    kill "$pid_programa" 2>/dev/null || true
    wait "$pid_programa" 2>/dev/null || true
  fi
  apagar_sistema >/dev/null 2>&1 || true
  if ((sucesso)); then
    echo "RESULTADO: deu certo: o pacote instalou num Debian 12 mínimo, ldd achou todas as bibliotecas e o programa ficou de pé com a janela de acesso."
  else
    echo "RESULTADO: falhou em: $etapa (código $codigo; registros em $trabalho)."
  fi
}
trap terminar EXIT

etapa="construção do pacote"
bash scripts/instalar-ferramentas.sh sistema
bash scripts/pacote.sh
deb="$(ls "$raiz"/build/pacote/tarvelindaro-consulta_*_amd64.deb)"

if [[ ! -s "$base" ]]; then
  etapa="download da base Debian 12 (debootstrap de $ESPELHO)"
  echo "== baixando a base mínima do Debian 12 para $base"
  rm -rf "$trabalho/baixando"
  debootstrap --variant=minbase --make-tarball="$base.parcial" bookworm "$trabalho/baixando" "$ESPELHO"
  mv "$base.parcial" "$base"
  rm -rf "$trabalho/baixando"
fi

etapa="criação da raiz Debian 12 mínima"
echo "== criando a raiz em $sistema"
apagar_sistema
debootstrap --variant=minbase --unpack-tarball="$base" bookworm "$sistema" "$ESPELHO" >"$trabalho/debootstrap.log" 2>&1 ||
  { tail -n 20 "$trabalho/debootstrap.log"; false; }
mount -t proc proc "$sistema/proc"
mkdir -p "$sistema/dev/pts"
mount -t devpts devpts "$sistema/dev/pts"
cp -L /etc/resolv.conf "$sistema/etc/resolv.conf"

etapa="apt-get install do pacote"
echo "== instalando $(basename "$deb")"
cp "$deb" "$sistema/tmp/"
dentro() { chroot "$sistema" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
dentro apt-get update -qq
# Sem as recomendações: o que o programa precisa tem de estar nas dependências do pacote.
dentro env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" \
  >"$trabalho/apt.log" 2>&1 || { tail -n 30 "$trabalho/apt.log"; false; }
grep -E "^(Setting up|Configurando) " "$trabalho/apt.log" | wc -l | xargs echo "pacotes configurados:"

etapa="arquivos instalados"
for arquivo in /usr/bin/TarvelindaroConsulta "$programa" /usr/libexec/tarvelindaro-consulta/logo-tarvelindaro.png \
  /usr/libexec/tarvelindaro-consulta/languages/qtbase_pt_BR.qm /usr/share/applications/tarvelindaro-consulta.desktop \
  /usr/share/icons/hicolor/256x256/apps/tarvelindaro-consulta.png; do
  if [[ ! -e "$sistema$arquivo" ]]; then
    echo "Falta $arquivo"
    false
  fi
done

etapa="ldd do programa e dos plug-ins de plataforma do Qt"
# Os plug-ins são abertos em tempo de execução: o ldd do programa não os vê.
for alvo in "$programa" /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so \
  /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqoffscreen.so; do
  saida="$(dentro ldd "$alvo")"
  if grep -q "not found" <<<"$saida"; then
    echo "ldd $alvo:"
    grep "not found" <<<"$saida"
    false
  fi
  echo "ldd $alvo: $(grep -c '=>' <<<"$saida") bibliotecas, todas achadas"
done

etapa="início do programa instalado"
echo "== iniciando o programa por ${SEGUNDOS}s (QT_QPA_PLATFORM=offscreen)"
mkdir -m 0700 -p "$sistema/tmp/execucao"
# Direto, sem a função: um "dentro ... &" criaria um subshell e o pid seria o dele.
chroot "$sistema" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/execucao /usr/bin/TarvelindaroConsulta \
  >"$trabalho/programa.log" 2>&1 &
pid_programa=$!
sleep "$SEGUNDOS"
if ! kill -0 "$pid_programa" 2>/dev/null; then
  wait "$pid_programa" && codigo=0 || codigo=$?
  pid_programa=""
  echo "O programa saiu antes do tempo (código $codigo):"
  cat "$trabalho/programa.log"
  false
fi
# O chroot e o env trocam de imagem sem criar processo: o pid é o do próprio programa.
mapas="$(cat "/proc/$pid_programa/maps")"
# A janela de acesso é o laço modal do início: de pé com o plug-in carregado, ela está aberta.
grep -q "libqoffscreen.so" <<<"$mapas" || { echo "O plug-in offscreen do Qt não foi carregado."; false; }
echo "programa de pé depois de ${SEGUNDOS}s: $(readlink "/proc/$pid_programa/exe")"
if grep -q "qtbase_pt_BR.qm" <<<"$mapas"; then
  echo "catálogo de tradução do Qt carregado de $(grep -o '/[^ ]*qtbase_pt_BR.qm' <<<"$mapas" | head -n 1)"
fi
if [[ -s "$trabalho/programa.log" ]]; then
  echo "saída do programa:"
  cat "$trabalho/programa.log"
fi
kill "$pid_programa"
wait "$pid_programa" 2>/dev/null || true
pid_programa=""

etapa="fim"
sucesso=1

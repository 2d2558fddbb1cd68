#!/usr/bin/env bash
# O comando de testes do README (bash scripts/testar.sh) num Debian 12 mínimo recém-criado, RODADAS vezes
# seguidas: cada rodada cria uma raiz nova com debootstrap (a base baixada fica em build/sistema-limpo e
# é reaproveitada, a mesma da prova do pacote), põe nela um clone novo do commit atual e roda o comando lá
# dentro, como root, sem nada instalado antes além do Debian mínimo. A última linha diz quantas passaram.
# Precisa de root e do espelho Debian (TARVELINDARO_ESPELHO); cada rodada leva uns dez minutos.
# NUCLEOS (padrão 0-2) limita os núcleos usados, com taskset. Fora da integração.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

if [[ $(id -u) -ne 0 ]]; then
  echo "RESULTADO: não testado: precisa de root (sudo bash scripts/testar-testes-sistema-limpo.sh)."
  exit 1
fi

ESPELHO="${TARVELINDARO_ESPELHO:-http://deb.debian.org/debian}"
RODADAS="${RODADAS:-3}"
NUCLEOS="${NUCLEOS:-0-2}"
trabalho="$raiz/build/sistema-limpo"
base="$trabalho/debian12-minbase.tar.gz"
sistema="$trabalho/raiz-testes"
commit="$(git rev-parse HEAD)"
mkdir -p "$trabalho"

if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
  echo "Aviso: há mudanças não commitadas; a raiz limpa testa o commit $commit, sem elas."
fi

desmontar() {
  for ponto in "$sistema/dev/shm" "$sistema/dev/pts" "$sistema/sys" "$sistema/proc"; do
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
trap 'apagar_sistema >/dev/null 2>&1 || true' EXIT

bash scripts/instalar-ferramentas.sh sistema

if [[ ! -s "$base" ]]; then
  echo "== baixando a base mínima do Debian 12 para $base"
  rm -rf "$trabalho/baixando"
  debootstrap --variant=minbase --make-tarball="$base.parcial" bookworm "$trabalho/baixando" "$ESPELHO"
  mv "$base.parcial" "$base"
  rm -rf "$trabalho/baixando"
fi

verdes=0
for ((rodada = 1; rodada <= RODADAS; ++rodada)); do
  registro="$trabalho/testes-rodada-$rodada.log"
  echo "== rodada $rodada de $RODADAS: raiz nova em $sistema (commit $commit; registro em $registro)"
  apagar_sistema
  debootstrap --variant=minbase --unpack-tarball="$base" bookworm "$sistema" "$ESPELHO" \
    >"$trabalho/debootstrap-testes.log" 2>&1 || { tail -n 20 "$trabalho/debootstrap-testes.log"; exit 1; }
  mount -t proc proc "$sistema/proc"
  mount -t sysfs sysfs "$sistema/sys"
  mkdir -p "$sistema/dev/pts" "$sistema/dev/shm"
  mount -t devpts devpts "$sistema/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$sistema/dev/shm"
  cp -L /etc/resolv.conf "$sistema/etc/resolv.conf"

  # Um clone novo do commit atual, como quem acabou de baixar o projeto.
  git clone -q --no-hardlinks "$raiz" "$sistema/root/tarvelindaro"
  git -C "$sistema/root/tarvelindaro" checkout -q --detach "$commit"

  inicio=$SECONDS
  if taskset -c "$NUCLEOS" chroot "$sistema" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 CI=true bash -c 'cd /root/tarvelindaro && apt-get update -qq && bash scripts/testar.sh' \
    </dev/null >"$registro" 2>&1; then
    verdes=$((verdes + 1))
    echo "rodada $rodada: verde em $((SECONDS - inicio)) s: $(grep -E 'tests passed|tests failed' "$registro" | tail -n 1)"
  else
    echo "rodada $rodada: FALHOU em $((SECONDS - inicio)) s; final do registro:"
    tail -n 40 "$registro"
  fi
  apagar_sistema
done

echo "RESULTADO: $verdes de $RODADAS rodadas verdes num Debian 12 mínimo recém-criado (commit $commit)."
((verdes == RODADAS))

#!/usr/bin/env bash
# Demonstração completa: instala o que faltar, constrói o serviço de demonstração, inicia-o em
# segundo plano, constrói o programa apontado para ele e o abre. O serviço para quando o programa sai.
# Opções repassadas ao serviço: --importar ARQUIVO [--mes AAAA-MM] importa a planilha mensal do SINAPI
# para a pasta de estado antes de iniciar; --catalogo ARQUIVO.db serve um catálogo importado.
set -euo pipefail
inicio="$PWD"
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

# Caminhos relativos são da pasta de onde o script foi chamado.
absoluto() { [[ "$1" = /* ]] && echo "$1" || echo "$inicio/$1"; }
opcoes_importar=() opcoes_servico=()
while (($# > 0)); do
  case "$1" in
    --importar) opcoes_importar+=(--importar "$(absoluto "${2:?falta o arquivo de --importar}")"); shift 2 ;;
    --mes) opcoes_importar+=(--mes "${2:?falta o mês de --mes}"); shift 2 ;;
    --catalogo) opcoes_servico+=(--catalogo "$(absoluto "${2:?falta o arquivo de --catalogo}")"); shift 2 ;;
    *) echo "Opção desconhecida: $1 (use --importar ARQUIVO, --mes AAAA-MM ou --catalogo ARQUIVO.db)" >&2; exit 2 ;;
  esac
done

PORTA="${TARVELINDARO_DEMO_PORTA:-8443}"
EMAIL_DEMO="demo@tarvelindaro.com.br"
SENHA_DEMO="demo1234"
# O estado do serviço (autoridade, certificado, catálogo) fica numa pasta do usuário e é reaproveitado.
ESTADO="${XDG_DATA_HOME:-$HOME/.local/share}/tarvelindaro-demo"
# Pastas de construção próprias, em modo Release, separadas das de desenvolvimento.
CONSTRUCAO="${TARVELINDARO_DEMO_CONSTRUCAO:-$raiz/build/executar-demo}"
CONSTRUCAO_SERVICO="$CONSTRUCAO/servico"
CONSTRUCAO_PROGRAMA="$CONSTRUCAO/programa"

bash scripts/instalar-dependencias.sh

nucleos=$(nproc 2>/dev/null || echo 2)
(( nucleos > 8 )) && nucleos=8

echo "Construindo o serviço de demonstração..."
cmake -S . -B "$CONSTRUCAO_SERVICO" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARVELINDARO_TESTES=OFF -DTARVELINDARO_JANELAS=OFF >/dev/null
cmake --build "$CONSTRUCAO_SERVICO" --target servico-demo -j "$nucleos"
servico="$(find "$CONSTRUCAO_SERVICO" -type f -name servico-demo -perm -u+x | head -n 1)"
if [[ -z "$servico" ]]; then
  echo "Executável servico-demo não encontrado em $CONSTRUCAO_SERVICO." >&2
  exit 1
fi

mkdir -p "$ESTADO"
if ((${#opcoes_importar[@]} > 0)); then
  "$servico" --estado "$ESTADO" "${opcoes_importar[@]}"
fi
saida_servico="$(mktemp "${TMPDIR:-/tmp}/tarvelindaro-demo.XXXXXX")"
"$servico" --porta "$PORTA" --estado "$ESTADO" --email "$EMAIL_DEMO" --senha "$SENHA_DEMO" ${opcoes_servico[@]+"${opcoes_servico[@]}"} \
  >"$saida_servico" 2>&1 &
pid_servico=$!

parar_servico() {
  if kill -0 "$pid_servico" 2>/dev/null; then
    kill "$pid_servico" 2>/dev/null || true
    wait "$pid_servico" 2>/dev/null || true
  fi
  rm -f "$saida_servico"
}
trap parar_servico EXIT
trap 'exit 130' INT TERM

# Espera o serviço anunciar a autoridade e o endereço (até 30 s).
ca="" endereco=""
for _ in $(seq 1 300); do
  if ! kill -0 "$pid_servico" 2>/dev/null; then
    codigo=0
    wait "$pid_servico" || codigo=$?
    if (( codigo == 3 )); then
      # Outro programa já ouve nessa porta: não é o nosso serviço, e o programa não é aberto contra ele.
      echo "A porta $PORTA já está em uso por outro programa; o serviço de demonstração não foi iniciado." >&2
      echo "Escolha outra porta, por exemplo: TARVELINDARO_DEMO_PORTA=9443 bash scripts/executar-demo.sh" >&2
    else
      echo "O serviço de demonstração não iniciou:" >&2
      cat "$saida_servico" >&2
    fi
    exit 1
  fi
  ca="$(sed -n 's/^CA: //p' "$saida_servico" | head -n 1)"
  endereco="$(sed -n 's/^Ouvindo em //p' "$saida_servico" | head -n 1)"
  [[ -n "$ca" && -n "$endereco" ]] && break
  sleep 0.1
done
if [[ -z "$ca" || -z "$endereco" ]]; then
  echo "O serviço de demonstração não ficou pronto a tempo:" >&2
  cat "$saida_servico" >&2
  exit 1
fi

echo "Construindo o programa para $endereco..."
cmake -S . -B "$CONSTRUCAO_PROGRAMA" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELINDARO_TESTES=OFF \
  -DTARVELINDARO_SERVICO_DEMO=OFF -DENDERECO_SERVICO="$endereco" -DCERTIFICADOS_CA="$ca" >/dev/null
cmake --build "$CONSTRUCAO_PROGRAMA" --target TarvelindaroConsulta -j "$nucleos"

cat <<FIM

Serviço de demonstração em $endereco
Conta de demonstração:
  E-mail: $EMAIL_DEMO
  Senha:  $SENHA_DEMO

FIM

# Sem idioma definido (C/POSIX), os separadores regionais sairiam com ponto: o programa é para o Brasil.
case "${LC_ALL:-${LANG:-}}" in
  "" | C | C.* | POSIX) unset LC_ALL; export LANG=pt_BR.UTF-8 ;;
esac
"$CONSTRUCAO_PROGRAMA/bin/TarvelindaroConsulta"

#!/usr/bin/env bash
# Runs the README's commands the way a new user meets them: in a minimal
# Debian 12 root made for the purpose, holding only this checkout's files (as
# they are in the working tree, no build folder), ./scripts/testar.sh installs
# its packages, builds and runs every test; then ./scripts/executar.sh must
# bring the program up to its main window. Catches what the developers'
# machines hide: a package the install script forgets, a tool a test takes
# for granted.
#
# Needs root (debootstrap, chroot, mounts); installs debootstrap when missing.
#   ORVELA_RAIZ_NOVA  folder for the new root (default: a new one in /var/tmp);
#                     it must not exist yet, and is removed at the end unless
#                     ORVELA_MANTER_RAIZ=1
#   ORVELA_ESPELHO    Debian mirror (default http://deb.debian.org/debian)
#   ORVELA_JOBS       parallel build jobs inside the root (see compilar.sh)
# Extra arguments go to ctest, as with testar.sh.
set -eo pipefail
# A CDPATH in the environment would make cd print the folder it found into
# the paths taken with $(cd ... && pwd).
unset CDPATH
checkout=$(cd "$(dirname "$0")/.." && pwd)
espelho=${ORVELA_ESPELHO:-http://deb.debian.org/debian}

[ "$(id -u)" -eq 0 ] || { echo "Rode como root: debootstrap, chroot e mount precisam." >&2; exit 1; }
if ! command -v debootstrap >/dev/null; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
fi

if [ -n "${ORVELA_RAIZ_NOVA:-}" ]; then
  mkdir "$ORVELA_RAIZ_NOVA"
  alvo=$(cd "$ORVELA_RAIZ_NOVA" && pwd)
else
  alvo=$(mktemp -d /var/tmp/orvela-maquina-nova.XXXXXX)
fi
chmod 755 "$alvo" # the root of a machine: tests run the program as another user too

# The root, its packages, the build with its debugging data and the compiler
# cache take about 12 GB.
livre=$(df --output=avail -k "$alvo" | tail -1)
if [ "$livre" -lt $((12 * 1024 * 1024)) ]; then
  rmdir "$alvo"
  echo "Só há $((livre / 1024 / 1024)) GB livres em $(dirname "$alvo"); a máquina nova precisa de uns 12 GB." >&2
  exit 1
fi

montados=()
montar() { # montar <ponto dentro da raiz> <argumentos de mount...>
  local ponto=$alvo$1; shift
  mkdir -p "$ponto"
  mount "$@" "$ponto"
  montados=("$ponto" "${montados[@]}")
}
ainda_montado() { # true while anything is mounted at or below the new root
  awk -v r="$alvo" '$5 == r || index($5, r "/") == 1 { achou = 1 } END { exit !achou }' /proc/self/mountinfo
}
desfazer() {
  local codigo=$?
  # Whatever the tests left running inside the root would keep its mounts busy.
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$alvo" ] && kill -9 "$pid" 2>/dev/null
  done
  local ponto
  for ponto in "${montados[@]}"; do
    umount "$ponto" 2>/dev/null || umount -l "$ponto" || true
  done
  if ainda_montado; then
    echo "Ainda há algo montado em $alvo: a raiz fica onde está." >&2
  elif [ "${ORVELA_MANTER_RAIZ:-}" = 1 ]; then
    echo "Raiz mantida em $alvo"
  else
    rm -rf --one-file-system "$alvo"
  fi
  exit "$codigo"
}
trap desfazer EXIT

inicio=$SECONDS
marca() { # prints how long the step just ended took
  printf '== %s: %d min %02d s\n' "$1" $(( (SECONDS - $2) / 60 )) $(( (SECONDS - $2) % 60 ))
}

passo=$SECONDS
debootstrap --variant=minbase bookworm "$alvo" "$espelho"
# As a fresh installation has them: point and security updates.
cat >"$alvo/etc/apt/sources.list" <<EOF
deb $espelho bookworm main
deb $espelho bookworm-updates main
deb ${espelho%/debian}/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$alvo/etc/resolv.conf"
marca "raiz Debian 12 mínima" "$passo"

# The files a clone of this working tree would have, with its uncommitted
# changes; nothing ignored (no build folder, no ccache).
mkdir -p "$alvo/root/orvela"
git -C "$checkout" ls-files -z --cached --others --exclude-standard \
  | tar -C "$checkout" --null --ignore-failed-read -T - -cf - \
  | tar -C "$alvo/root/orvela" -xf -

# Binds are made slaves so nothing mounted inside the root reaches the host.
montar /proc -t proc proc
montar /sys -t sysfs sysfs
montar /dev --bind /dev
mount --make-rslave "$alvo/dev"
montar /dev/pts --bind /dev/pts
mount --make-rslave "$alvo/dev/pts"
montar /dev/shm -t tmpfs -o mode=1777 tmpfs

# A new user's session: a UTF-8 locale, no display, no bus, nothing else.
dentro() {
  chroot "$alvo" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${ORVELA_JOBS:+ORVELA_JOBS=$ORVELA_JOBS} /bin/bash -c "cd /root/orvela && $1" bash "${@:2}"
}

# Each line with the time it came, so the log shows how long the packages,
# the build and the tests each took.
com_hora() { while IFS= read -r linha; do printf '%(%H:%M:%S)T %s\n' -1 "$linha"; done; }

passo=$SECONDS
set +e
dentro './scripts/testar.sh "$@"' "$@" </dev/null 2>&1 | com_hora
testes=${PIPESTATUS[0]}
set -e
marca "./scripts/testar.sh (pacotes, compilação e testes)" "$passo"

# The start command, on the packages and build just made: it must reach the
# main window, which is when the program listens on the instance socket
# named after its data folder (~/Orvela/db, where the script installs the
# program). Offscreen,
# its message boxes and first login answered through the program's own
# automatic answers.
passo=$SECONDS
set +e
dentro '
  export QT_QPA_PLATFORM=offscreen ORVELA_CAIXAS_AUTOMATICAS=1 \
         ORVELA_LOGIN_AUTOMATICO=consultorio ORVELA_SENHA_AUTOMATICA="senha de prova 1"
  socket=/tmp/OrvelaKiv-$(printf %s "$HOME/Orvela/db" | sha1sum | cut -c1-16)
  ./scripts/executar.sh & programa=$!
  for _ in $(seq 600); do
    if [ -S "$socket" ]; then kill $programa; wait $programa; exit 0; fi
    kill -0 $programa 2>/dev/null || exit 1
    sleep 1
  done
  kill $programa; exit 1' </dev/null 2>&1 | com_hora
janela=${PIPESTATUS[0]}
set -e
marca "./scripts/executar.sh até a janela principal" "$passo"
marca "total" "$inicio"

[ "$janela" -eq 0 ] || echo "./scripts/executar.sh não chegou à janela principal." >&2
[ "$testes" -eq 0 ] || echo "./scripts/testar.sh falhou (saída $testes)." >&2
[ "$testes" -eq 0 ] && [ "$janela" -eq 0 ]

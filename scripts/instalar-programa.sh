#!/usr/bin/env bash
# Installs the built program into a folder of its own outside the checkout
# (~/Orvela, or ORVELA_PASTA), where it keeps the practice's data: the
# program's data folder is the folder of its executable, so the database
# ("db/") and the daily copies ("db-backup/") live beside it there, and a
# clean rebuild or a deleted build folder never touches them.
#
# What is installed is what the program loads from its own folder: the
# executable, "fonts/" (the emoji font), "licencas/" (the About box) and
# "translations/" when the build has one. A later run replaces those only;
# "db/", "db-backup/" and anything else in the folder stay as they are.
# The executable is copied under a temporary name and renamed over the old
# one, so a copy of the program that is open keeps running. The three folders
# are swapped whole: the new one is copied beside the old one, the old one is
# moved aside, the new one takes its name and the old one is deleted. For
# that instant the folder is missing, which only a program reading it at that
# very moment would notice.
# Two runs at once (a launcher clicked twice) take turns: the second waits on
# a lock of the install folder until the first has finished.
#
# Usage: instalar-programa.sh [build folder]   (default: ./build)
set -eo pipefail
# A CDPATH in the environment would make cd print the folder it found into
# the paths taken with $(cd ... && pwd).
unset CDPATH
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$raiz/build}" && pwd)
destino=${ORVELA_PASTA:-$HOME/Orvela}

[ -x "$build/orvela" ] || { echo "Não encontrei o programa compilado em $build/orvela." >&2; exit 1; }
mkdir -p "$destino"

# The lock is the install folder itself (no file is left behind); the kernel
# drops it when this run ends, however it ends.
exec 9<"$destino"
if ! flock -n 9; then
  echo "Outra instalação do Orvela em $destino está em andamento; esperando que termine..." >&2
  flock 9
fi

cp -f "$build/orvela" "$destino/.orvela.novo"
mv -f "$destino/.orvela.novo" "$destino/orvela"

for pasta in fonts licencas translations; do
  [ -d "$build/$pasta" ] || continue
  rm -rf "$destino/.$pasta.novo" "$destino/.$pasta.antiga"
  cp -R "$build/$pasta" "$destino/.$pasta.novo"
  [ -e "$destino/$pasta" ] && mv "$destino/$pasta" "$destino/.$pasta.antiga"
  mv -T "$destino/.$pasta.novo" "$destino/$pasta"
  rm -rf "$destino/.$pasta.antiga"
done

# Until now the program ran from the build folder and kept its data there: a
# practice found there and not yet in the new folder is copied over once
# (the old copy stays where it was), unless that program is still open.
# What the build folder's "db/" held when it was copied is noted, so that
# later runs tell that old copy apart from a practice that is not here.
[ -f "$build/db/orvelakiv.db" ] || exit 0
copiado=$destino/.db-copiado-do-build
retrato() { printf '%s\n' "$build"; (cd "$build/db" && find . -type f -printf '%P %s %T@\n' | sort); }

if [ ! -e "$destino/db" ]; then
  dono=$(head -n 1 "$build/db/orvelakiv.lock" 2>/dev/null || true)
  if [ -n "$dono" ] && kill -0 "$dono" 2>/dev/null; then
    echo "O Orvela de $build está aberto: feche-o e rode de novo para trazer os dados dele." >&2
    exit 1
  fi
  # Whole or not at all: a copy cut short leaves no "db/" that would look
  # like the practice.
  for pasta in db-backup db; do
    [ -d "$build/$pasta" ] && [ ! -e "$destino/$pasta" ] || continue
    rm -rf "$destino/.$pasta.novo"
    cp -Rp "$build/$pasta" "$destino/.$pasta.novo"
    if [ "$pasta" = db ]; then
      # Noted before "db/" takes its place, so no run finds it copied and
      # not noted.
      retrato >"$copiado.novo"
      mv -f "$copiado.novo" "$copiado"
    fi
    mv -T "$destino/.$pasta.novo" "$destino/$pasta"
  done
  echo "Os dados que estavam em $build foram copiados para $destino (os originais continuam lá)."
elif [ "$(retrato)" != "$(cat "$copiado" 2>/dev/null)" ]; then
  cat >&2 <<EOF
Atenção: há dados do Orvela em dois lugares.
  O Orvela usa os de $destino/db e continua com eles.
  Os de $build/db não foram copiados (já havia dados em $destino/db) e continuam lá, sem uso.
Se os seus atendimentos estão em $build/db (por exemplo, se $destino/db foi criado vazio
num primeiro início), feche o Orvela, mova a pasta $destino/db para outro lugar e rode de novo:
os dados de $build/db serão copiados para $destino.
EOF
fi

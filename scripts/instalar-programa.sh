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
# Each file is written under a temporary name and then renamed over the old
# one, so a copy of the program that is open keeps running.
#
# Usage: instalar-programa.sh [build folder]   (default: ./build)
set -eo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$raiz/build}" && pwd)
destino=${ORVELA_PASTA:-$HOME/Orvela}

[ -x "$build/orvela" ] || { echo "Não encontrei o programa compilado em $build/orvela." >&2; exit 1; }
mkdir -p "$destino"

cp -f "$build/orvela" "$destino/.orvela.novo"
mv -f "$destino/.orvela.novo" "$destino/orvela"

for pasta in fonts licencas translations; do
  [ -d "$build/$pasta" ] || continue
  rm -rf "$destino/.$pasta.novo" "$destino/.$pasta.antiga"
  cp -R "$build/$pasta" "$destino/.$pasta.novo"
  [ -e "$destino/$pasta" ] && mv "$destino/$pasta" "$destino/.$pasta.antiga"
  mv "$destino/.$pasta.novo" "$destino/$pasta"
  rm -rf "$destino/.$pasta.antiga"
done

# Until now the program ran from the build folder and kept its data there: a
# practice found there and not yet in the new folder is copied over once
# (the old copy stays where it was), unless that program is still open.
if [ ! -e "$destino/db" ] && [ -f "$build/db/orvelakiv.db" ]; then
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
    mv "$destino/.$pasta.novo" "$destino/$pasta"
  done
  echo "Os dados que estavam em $build foram copiados para $destino (os originais continuam lá)."
fi

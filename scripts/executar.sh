#!/usr/bin/env bash
# On a fresh Debian 12 machine: installs what is needed, builds Orvela,
# installs it into ~/Orvela (or ORVELA_PASTA) and starts it there. The
# practice's data lives in that folder, never in the build folder.
set -eo pipefail
# A CDPATH in the environment would make cd print the folder it found into
# the paths taken with $(cd ... && pwd).
unset CDPATH
raiz=$(cd "$(dirname "$0")/.." && pwd)
"$raiz/scripts/instalar-dependencias.sh"
"$raiz/scripts/compilar.sh"
"$raiz/scripts/instalar-programa.sh" "$raiz/build"
cd "$HOME"
exec "${ORVELA_PASTA:-$HOME/Orvela}/orvela" "$@"

#!/usr/bin/env bash
# On a fresh Debian 12 machine: installs what is needed, builds and starts Orvela.
set -eo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
"$raiz/scripts/instalar-dependencias.sh"
"$raiz/scripts/compilar.sh"
exec "$raiz/build/orvela" "$@"

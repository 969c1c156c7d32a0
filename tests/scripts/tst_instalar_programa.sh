#!/usr/bin/env bash
# The install step of ./scripts/executar.sh, on a scratch HOME: the program
# goes into ~/Orvela with what it loads from its own folder and keeps its
# database there; a second install replaces the program's files and keeps
# db/ and db-backup/ as they were; a practice left in the build folder is
# copied once, whole.
# Usage: tst_instalar_programa.sh <scripts/instalar-programa.sh> <folder of the built program>
set -euo pipefail
script=$1
compilado=$2
casa=$(mktemp -d)
trap 'rm -rf "$casa"' EXIT
export HOME=$casa/home
unset ORVELA_PASTA
mkdir -p "$HOME"
destino=$HOME/Orvela

falhou() { echo "FALHOU: $*" >&2; exit 1; }
resumo() { (cd "$1" && find . -type f -exec sha256sum {} + | sort); }

# A build folder of its own, so what the real one holds plays no part.
build=$casa/build
mkdir -p "$build"
cp -R "$compilado/orvela" "$compilado/fonts" "$compilado/licencas" "$build/"

"$script" "$build" >/dev/null
for arquivo in orvela fonts/NotoColorEmoji.ttf licencas/LEIA-ME.txt; do
  cmp -s "$build/$arquivo" "$destino/$arquivo" || falhou "$arquivo não foi instalado"
done
[ -x "$destino/orvela" ] || falhou "o programa instalado não é executável"
[ ! -e "$destino/db" ] || falhou "a primeira instalação criou db/ sem haver dados"

# Started there (its login cancelled by the automatic answers), the program
# makes its database beside itself, not in the build folder.
(cd "$HOME" && QT_QPA_PLATFORM=offscreen ORVELA_CAIXAS_AUTOMATICAS=1 "$destino/orvela" </dev/null >/dev/null 2>&1) \
  || falhou "o programa instalado não abriu"
[ -s "$destino/db/orvelakiv.db" ] || falhou "o banco não está em ~/Orvela/db"
[ ! -e "$build/db" ] || falhou "o programa instalado gravou no build"

# A practice's worth of data, then a newer build with a licence renamed.
mkdir -p "$destino/db-backup"
echo "cópia de ontem" >"$destino/db-backup/orvelakiv-28.db"
echo "anexo" >"$destino/db/trabalho-do-backup"
dados=$(resumo "$destino/db"; resumo "$destino/db-backup")
printf '\n# nova versão\n' >>"$build/orvela"
mv "$build/licencas/LEIA-ME.txt" "$build/licencas/LEIAME-novo.txt"

"$script" "$build" >/dev/null
cmp -s "$build/orvela" "$destino/orvela" || falhou "o programa não foi substituído"
[ -f "$destino/licencas/LEIAME-novo.txt" ] || falhou "as licenças não foram substituídas"
[ ! -e "$destino/licencas/LEIA-ME.txt" ] || falhou "ficou uma licença antiga"
[ "$dados" = "$(resumo "$destino/db"; resumo "$destino/db-backup")" ] || falhou "db/ ou db-backup/ mudaram"
! ls -A "$destino" | grep -qE '^\..*\.(novo|antiga)$' || falhou "sobraram arquivos temporários"

# The practice of an older script, kept in the build folder: copied to a
# new ~/Orvela once, and never over a practice already there.
rm -rf "$destino"
mkdir -p "$build/db" "$build/db-backup"
echo "banco antigo" >"$build/db/orvelakiv.db"
echo "cópia antiga" >"$build/db-backup/orvelakiv-01.db"
"$script" "$build" >/dev/null
[ "$(resumo "$build/db")" = "$(resumo "$destino/db")" ] || falhou "o banco do build não veio"
[ "$(resumo "$build/db-backup")" = "$(resumo "$destino/db-backup")" ] || falhou "as cópias do build não vieram"
echo "banco de outro dia" >"$build/db/orvelakiv.db"
"$script" "$build" >/dev/null
[ "$(cat "$destino/db/orvelakiv.db")" = "banco antigo" ] || falhou "o banco do build passou por cima do instalado"
echo "ok"

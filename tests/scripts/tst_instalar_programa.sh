#!/usr/bin/env bash
# The install step of ./scripts/executar.sh, on a scratch HOME: the program
# goes into ~/Orvela with what it loads from its own folder and keeps its
# database there; a second install replaces the program's files and keeps
# db/ and db-backup/ as they were; two installs at once both end with the
# program whole; a CDPATH in the environment changes nothing; a practice
# left in the build folder is copied once, whole, and when ~/Orvela already
# has one the install says which one the program uses and where the other is.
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
# The program's files in ~/Orvela are those of the build, each one whole.
instalado() {
  cmp -s "$build/orvela" "$destino/orvela" || falhou "$1: o programa não é o do build"
  for pasta in fonts licencas; do
    diff -r "$build/$pasta" "$destino/$pasta" >/dev/null || falhou "$1: $pasta/ não é a do build"
  done
  ! ls -A "$destino" | grep -qE '^\..*\.(novo|antiga)$' || falhou "$1: sobraram arquivos temporários"
}
duasPraticas() { grep -qF "O Orvela usa os de $destino/db" "$1" && grep -qF "Os de $build/db não foram copiados" "$1"; }

# A checkout of its own (the script and a build folder), so what the real
# one holds plays no part.
arvore=$casa/arvore
build=$arvore/build
mkdir -p "$arvore/scripts" "$build"
cp "$script" "$arvore/scripts/instalar-programa.sh"
cp -R "$compilado/orvela" "$compilado/fonts" "$compilado/licencas" "$build/"

"$script" "$build" >/dev/null
instalado "primeira instalação"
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
instalado "segunda instalação"
[ ! -e "$destino/licencas/LEIA-ME.txt" ] || falhou "ficou uma licença antiga"
[ "$dados" = "$(resumo "$destino/db"; resumo "$destino/db-backup")" ] || falhou "db/ ou db-backup/ mudaram"

# A launcher clicked twice: two installs of a newer build at once both
# succeed, one after the other, and leave the program whole.
printf '\n# mais nova\n' >>"$build/orvela"
"$script" "$build" >"$casa/um.txt" 2>&1 & um=$!
"$script" "$build" >"$casa/outro.txt" 2>&1 & outro=$!
wait "$um" || falhou "uma das instalações ao mesmo tempo falhou: $(cat "$casa/um.txt")"
wait "$outro" || falhou "uma das instalações ao mesmo tempo falhou: $(cat "$casa/outro.txt")"
instalado "duas instalações ao mesmo tempo"
[ "$dados" = "$(resumo "$destino/db"; resumo "$destino/db-backup")" ] || falhou "db/ ou db-backup/ mudaram"

# Run from the checkout with a CDPATH that finds both of its folders, as a
# user's shell may export it.
printf '\n# pelo CDPATH\n' >>"$build/orvela"
(cd "$arvore" && CDPATH="$arvore" bash scripts/instalar-programa.sh build >/dev/null) \
  || falhou "com CDPATH a instalação falhou"
instalado "com CDPATH"

# The practice of an older script left in the build folder, while ~/Orvela
# has the one its first start made: the install keeps the one in use and
# says where the other one is; neither changes.
mkdir -p "$build/db"
echo "banco do build" >"$build/db/orvelakiv.db"
"$script" "$build" >"$casa/saida.txt" 2>&1
duasPraticas "$casa/saida.txt" || falhou "não disse onde está cada consultório: $(cat "$casa/saida.txt")"
[ "$dados" = "$(resumo "$destino/db"; resumo "$destino/db-backup")" ] || falhou "db/ mudou"
[ "$(cat "$build/db/orvelakiv.db")" = "banco do build" ] || falhou "o banco do build mudou"

# Into a new ~/Orvela it is copied once, whole; that copy left as it was is
# no other practice, but once changed again it is, and it is never copied
# over the practice already there.
rm -rf "$destino" "$build/db"
mkdir -p "$build/db" "$build/db-backup"
echo "banco antigo" >"$build/db/orvelakiv.db"
echo "cópia antiga" >"$build/db-backup/orvelakiv-01.db"
"$script" "$build" >/dev/null
[ "$(resumo "$build/db")" = "$(resumo "$destino/db")" ] || falhou "o banco do build não veio"
[ "$(resumo "$build/db-backup")" = "$(resumo "$destino/db-backup")" ] || falhou "as cópias do build não vieram"
"$script" "$build" >"$casa/saida.txt" 2>&1
! duasPraticas "$casa/saida.txt" || falhou "a cópia já trazida foi dada como outro consultório"
echo "banco de outro dia" >"$build/db/orvelakiv.db"
"$script" "$build" >"$casa/saida.txt" 2>&1
[ "$(cat "$destino/db/orvelakiv.db")" = "banco antigo" ] || falhou "o banco do build passou por cima do instalado"
duasPraticas "$casa/saida.txt" || falhou "não disse onde está cada consultório: $(cat "$casa/saida.txt")"
echo "ok"

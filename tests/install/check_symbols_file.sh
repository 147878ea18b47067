#!/bin/sh
# The Debian symbols file names every export of the export table, in its
# version node (the table's sixth column, or the first release's node where
# a row has none), and nothing else but the nodes themselves.
# Usage: check_symbols_file.sh SYMBOLS EXPORTS_DEF NODE
set -eu
symbols=$1
table=$2
node=$3
rows=$(sed -n 's/^KELPANTO_EXPORT( *[0-9]*, *\([A-Z0-9]*\),[^)]*, *\([A-Z]*_[0-9.]*\))$/\1@\2/p;
               s/^KELPANTO_EXPORT( *[0-9]*, *\([A-Z0-9]*\), *[a-z]*, *"[A-Za-z0-9]*", *[0-9]*)$/\1@'"$node"'/p' "$table")
nodes=$(echo "$rows" | sed 's/.*@//' | sort -u)
expected=$( (echo "$rows"; for n in $nodes; do echo "$n@$n"; done) | sort)
actual=$(sed -n 's/^ \([^ ]*\) .*/\1/p' "$symbols" | sort)
if [ "$expected" != "$actual" ]; then
  echo "FAIL: $symbols differs from the export table:"
  echo "$expected" >"${TMPDIR:-/tmp}/kelpanto-symbols.$$"
  echo "$actual" | diff "${TMPDIR:-/tmp}/kelpanto-symbols.$$" - || true
  rm -f "${TMPDIR:-/tmp}/kelpanto-symbols.$$"
  exit 1
fi
echo "$(echo "$expected" | wc -l) symbols match the table, in the nodes" $nodes

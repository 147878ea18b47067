#!/bin/sh
# The Debian symbols file names every export of the export table, in the
# library's version node, and nothing else but the node itself.
# Usage: check_symbols_file.sh SYMBOLS EXPORTS_DEF NODE
set -eu
symbols=$1
table=$2
node=$3
expected=$( (sed -n 's/^KELPANTO_EXPORT( *[0-9]*, *\([A-Z0-9]*\),.*/\1/p' "$table"; echo "$node") |
  sed "s/\$/@$node/" | sort)
actual=$(sed -n 's/^ \([^ ]*\) .*/\1/p' "$symbols" | sort)
if [ "$expected" != "$actual" ]; then
  echo "FAIL: $symbols differs from the export table:"
  echo "$expected" >"${TMPDIR:-/tmp}/kelpanto-symbols.$$"
  echo "$actual" | diff "${TMPDIR:-/tmp}/kelpanto-symbols.$$" - || true
  rm -f "${TMPDIR:-/tmp}/kelpanto-symbols.$$"
  exit 1
fi
echo "$(echo "$expected" | wc -l) symbols at $node match the table"

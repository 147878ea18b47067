#!/bin/sh
# Compares the dynamic symbols a library defines with the export list the
# build generated from the export table: the same names, each bound to the
# exports' version node, and the node itself (which nm lists as a symbol
# of its own) beside them.
set -eu
library=$1
list=$2
node=$3
expected=$( (cat "$list"; echo "$node@@$node") | sed "/@@/!s/\$/@@$node/" | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $NF}' | sed "s/^$node\$/$node@@$node/" | sort)
if [ "$expected" != "$actual" ]; then
  echo "exported symbols differ from the export table:"
  expected_file=$(mktemp "${TMPDIR:-/tmp}/kelpanto-expected.XXXXXX")
  echo "$expected" >"$expected_file"
  echo "$actual" | diff "$expected_file" - || true
  rm -f "$expected_file"
  exit 1
fi
echo "$(wc -l < "$list") exports match the table, all in $node"

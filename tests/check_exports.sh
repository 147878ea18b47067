#!/bin/sh
# Compares the dynamic symbols a library defines with the export list the
# build generated from the export table: the same names, each bound to its
# version node, and each node itself (which nm lists as a symbol of its
# own) beside them.
# Usage: check_exports.sh LIBRARY EXPORT_LIST FIRST_NODE
set -eu
library=$1
list=$2
node=$3
nodes=$( (sed 's/.*@@//' "$list"; echo "$node") | sort -u)
expected=$( (cat "$list"; for n in $nodes; do echo "$n@@$n"; done) | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $NF}' | sed '/@@/!s/^\(.*\)$/\1@@\1/' | sort)
if [ "$expected" != "$actual" ]; then
  echo "exported symbols differ from the export table:"
  expected_file=$(mktemp "${TMPDIR:-/tmp}/kelpanto-expected.XXXXXX")
  echo "$expected" >"$expected_file"
  echo "$actual" | diff "$expected_file" - || true
  rm -f "$expected_file"
  exit 1
fi
echo "$(wc -l < "$list") exports match the table, in the nodes" $nodes

#!/bin/sh
# Compares the dynamic symbols a library defines with the export table.
set -eu
library=$1
table=$2
expected=$(sed -n 's/^KELPANTO_EXPORT( *[0-9]*, *\([A-Z0-9]*\),.*/\1/p' "$table" | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $NF}' | sed 's/@.*//' | sort)
if [ "$expected" != "$actual" ]; then
  echo "exported symbols differ from the export table:"
  echo "$expected" > /tmp/kelpanto-expected.$$
  echo "$actual" | diff /tmp/kelpanto-expected.$$ - || true
  rm -f /tmp/kelpanto-expected.$$
  exit 1
fi
echo "$(echo "$expected" | wc -l) exports match the table"

#!/bin/sh
# C programs started together and one after the other within moments, all
# sharing one MSGID sequencer: no two of their messages carry one serial.
# Usage: msgid_writers.sh WRITER WORKDIR
set -eu
writer=$1
work=$2
rm -rf "$work"
mkdir -p "$work/netmail" "$work/sequencer"
export KELPANTO_SEQUENCER="$work/sequencer"
pids=""
for n in 1 2 3 4 5 6; do
  "$writer" "$work/netmail" 20 &
  pids="$pids $!"
done
for pid in $pids; do wait "$pid"; done
for n in 1 2 3; do "$writer" "$work/netmail" 1; done
# Each MSGID line, the kludge's own bytes up to its CR.
for f in "$work"/netmail/*.msg; do
  tr '\r' '\n' < "$f" | grep -a "$(printf '\001')MSGID: " || true
done > "$work/msgids"
total=$(wc -l < "$work/msgids")
distinct=$(sort -u "$work/msgids" | wc -l)
if [ "$total" -ne 123 ] || [ "$distinct" -ne 123 ]; then
  echo "FAIL: $total MSGIDs, $distinct distinct (123 expected)"
  sort "$work/msgids" | uniq -d | head
  exit 1
fi
echo "123 messages, 123 distinct MSGIDs"

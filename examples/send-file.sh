#!/bin/sh
# send-file.sh: sends files to a node through binkd. The files are queued in
# binkd's outbound (found through binkd's own configuration), deleted by
# binkd once they have been sent, and the node is polled, so that the next
# binkd run calls it at once.
#
#   send-file.sh ADDRESS FILE...
#
# BINKD_CONFIG names binkd's configuration (/etc/binkd/binkd.cfg unless
# set); FLAVOUR the flow file's flavour (crash unless set: call now). A node
# that another program keeps busy is tried again for up to WAIT seconds (60
# unless set). Exit status: 0 queued, 1 not queued (the reason on standard
# error), 2 wrong usage.
#   send-file.sh 2:5020/1@fidonet /srv/files/nodelist.zip && binkd -p /etc/binkd/binkd.cfg
set -eu
if [ $# -lt 2 ]; then
  echo "usage: send-file.sh ADDRESS FILE..." >&2
  exit 2
fi
address=$1
shift
kelpanto=${KELPANTO:-kelpanto}
config=${BINKD_CONFIG:-/etc/binkd/binkd.cfg}
wait=${WAIT:-60}
"$kelpanto" attach --binkd-config "$config" --wait "$wait" --flavour "${FLAVOUR:-crash}" \
  --delete "$address" "$@"
"$kelpanto" poll --binkd-config "$config" --wait "$wait" --flavour "${FLAVOUR:-crash}" "$address"

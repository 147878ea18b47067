#!/bin/sh
# inbound-mover.sh: moves the files a mailer has finished receiving from its
# temporary folder into the tosser's inbound, never replacing a file there (a
# bundle whose name is taken gets the next free last letter).
#
#   inbound-mover.sh TEMP_FOLDER INBOUND
#
# Left where they are: files still arriving (binkd's partial *.hr and *.dt,
# names beginning with a dot) and files changed in the last MIN_AGE seconds
# (60 unless set). Prints "SOURCE<TAB>WHERE-IT-WENT" for each file moved.
# From cron every minute, before the tosser runs:
#   * * * * *  /usr/local/bin/inbound-mover.sh /var/spool/ftn/tmp /var/spool/ftn/inbound >/dev/null
set -eu
if [ $# -ne 2 ]; then
  echo "usage: inbound-mover.sh TEMP_FOLDER INBOUND" >&2
  exit 2
fi
temp=$1
inbound=$2
min_age=${MIN_AGE:-60}
kelpanto=${KELPANTO:-kelpanto}
now=$(date +%s)
status=0
for file in "$temp"/*; do
  [ -f "$file" ] || continue
  case ${file##*/} in
    *.hr | *.dt | .*) continue ;;
  esac
  changed=$(stat -c %Y "$file")
  [ $((now - changed)) -ge "$min_age" ] || continue
  "$kelpanto" place "$file" "$inbound" || status=1
done
exit $status

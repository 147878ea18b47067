#!/bin/sh
# inbound-mover.sh: moves the files a mailer has finished receiving from its
# temporary folder into the tosser's inbound, never replacing a file there (a
# bundle whose name is taken gets the next free last letter, a packet another
# free packet name of eight hex digits).
#
#   inbound-mover.sh TEMP_FOLDER INBOUND
#
# Left where they are: files still arriving (binkd's partial *.hr and *.dt,
# names beginning with a dot) and files changed in the last MIN_AGE seconds
# (a whole number below 10^9, 60 unless set; "1m" and the like are
# refused). Prints
# "SOURCE<TAB>WHERE-IT-WENT" for each file moved.
# Exit status: 0 done (also when there was nothing to move), 1 a folder is
# missing or a file could not be moved, 2 wrong usage.
# One run at a time: a run takes a lock on TEMP_FOLDER (flock), and a run
# that finds another one at work leaves at once, silently and with status
# 0, since that run moves the files; the next one from cron goes on.
# From cron every minute, before the tosser runs:
#   * * * * *  /usr/local/bin/inbound-mover.sh /var/spool/ftn/tmp /var/spool/ftn/inbound >/dev/null
set -eu
me=inbound-mover.sh
if [ $# -ne 2 ]; then
  echo "usage: $me TEMP_FOLDER INBOUND" >&2
  exit 2
fi
temp=$1
inbound=$2
min_age=${MIN_AGE:-60}
kelpanto=${KELPANTO:-kelpanto}
case $min_age in
  '' | *[!0-9]* | ??????????*)
    echo "$me: MIN_AGE must be a whole number of seconds, not '$min_age'" >&2
    exit 2
    ;;
esac
# A mistyped folder in a cron line must not pass for "nothing to move".
for folder in "$temp" "$inbound"; do
  if [ ! -d "$folder" ]; then
    echo "$me: $folder: no such folder" >&2
    exit 1
  fi
done
if ! command -v flock >/dev/null 2>&1; then
  echo "$me: flock is not installed (util-linux)" >&2
  exit 1
fi
# The lock is the folder itself, so that nothing is written into it.
exec 9<"$temp"
flock -n 9 || exit 0
now=$(date +%s)
status=0
for file in "$temp"/*; do
  [ -f "$file" ] || continue
  case ${file##*/} in
    *.hr | *.dt | .*) continue ;;
  esac
  # Gone since the folder was read (the mailer renamed it): nothing to do.
  changed=$(stat -c %Y -- "$file" 2>/dev/null) || continue
  [ $((now - changed)) -ge "$min_age" ] || continue
  "$kelpanto" place -- "$file" "$inbound" || status=1
done
exit $status

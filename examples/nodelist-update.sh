#!/bin/sh
# nodelist-update.sh: recompiles the nodelist index when a new nodelist has
# arrived, and stays silent otherwise (cron mails only trouble).
#
#   nodelist-update.sh NODELIST_FOLDER INDEX [BASE ...]
#
# BASE names the lists in the folder without their day number (NODELIST,
# POINTS ...; NODELIST when none is given): kelnodec takes the newest
# NODELIST.NNN, or the zipped NODELIST.ZNN as distributed, of each.
#
# From cron, every hour (crontab of the user that owns the index):
#   17 * * * *  /usr/local/bin/nodelist-update.sh /fido/nodelist /fido/nodelist.idx NODELIST POINTS
# or with systemd: systemd/kelpanto-nodelist.service and .timer beside this.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: nodelist-update.sh NODELIST_FOLDER INDEX [BASE ...]" >&2
  exit 2
fi
folder=$1
index=$2
shift 2
[ $# -gt 0 ] || set -- NODELIST
kelnodec=${KELNODEC:-kelnodec}

# Nothing in the folder newer than the index: nothing arrived since.
if [ -e "$index" ] &&
   [ -z "$(find "$folder" -maxdepth 1 -type f -newer "$index" -print | head -n 1)" ]; then
  exit 0
fi

# The bases become full paths; kelnodec picks and says nothing with -q.
for base in "$@"; do
  set -- "$@" "$folder/$base"
  shift
done
exec "$kelnodec" -q -o "$index" "$@"

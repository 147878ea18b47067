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
# The diff week: let the weekly NODEDIFF.NNN (or zipped NODEDIFF.ZNN) arrive
# in the same folder. kelnodec applies the diffs beside the newest whole
# NODELIST week by week, writes each week's NODELIST.NNN beside the old
# ones (they stay) and indexes the newest good one, silently. A diff for
# another week, a damaged result (its CRC does not match) or a missing week
# stops there with a warning on standard error, which cron mails: the weeks
# before it are indexed (exit 0); when not one week could be applied the old
# index stays (exit 1), and so it goes on each run until the missing diff
# or a whole nodelist arrives. Diffs in ARC or ARJ are named with the Debian
# package that unpacks them.
#
# Whether anything arrived is decided by what the index is made of, not by
# file times (unzip and cp -p leave a new list with an old time, and a list
# put back after a bad one was removed is older than the index): kelnodec
# --if-changed builds the index of the newest lists and leaves INDEX as it
# is, silently, when it already holds exactly that index (the same lists by
# name, the same nodes at the same places).
#
# Exit status: 0 index current or rewritten, 1 kelnodec failed (a list that
# cannot be read, a nodelist without a node line, no diff of the week
# applicable: the old index stays), 2 wrong usage.
#
# From cron, every hour (crontab of the user that owns the index):
#   17 * * * *  /usr/local/bin/nodelist-update.sh /fido/nodelist /fido/nodelist.idx NODELIST POINTS
# or with systemd: systemd/kelpanto-nodelist.service and .timer beside this.
set -eu
usage() {
  echo "usage: nodelist-update.sh NODELIST_FOLDER INDEX [BASE ...]" >&2
  exit 2
}

# Arguments: no options, so that a mistyped one is never taken for a folder.
if [ "${1:-}" = "--" ]; then
  shift
else
  for arg in "$@"; do
    case $arg in
      -h|--help) echo "usage: nodelist-update.sh NODELIST_FOLDER INDEX [BASE ...]"; exit 0 ;;
      -*) echo "nodelist-update.sh: unknown option $arg" >&2; usage ;;
    esac
  done
fi
[ $# -ge 2 ] || usage
folder=$1
index=$2
shift 2
if [ ! -d "$folder" ]; then
  echo "nodelist-update.sh: $folder: no such folder" >&2
  exit 1
fi
[ $# -gt 0 ] || set -- NODELIST
for base in "$@"; do
  case $base in
    */*) echo "nodelist-update.sh: $base: a base name, without a folder" >&2; usage ;;
  esac
done
kelnodec=${KELNODEC:-kelnodec}

# The bases become full paths; kelnodec picks the newest list of each.
for base in "$@"; do
  set -- "$@" "$folder/$base"
  shift
done

# Compile, or leave the index alone when it is already made of these lists.
exec "$kelnodec" -q --if-changed -o "$index" -- "$@"

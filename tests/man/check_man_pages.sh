#!/bin/sh
# Holds the man pages to the code they describe, so that the reference
# cannot fall behind it:
#   kelpanto.3  one ".SS NAME" per plain export of the export table and no
#               other, every function kelpanto.h declares, and every result
#               constant of kelpanto.h with its value;
#   kelpanto.7  one ".SS Name(" per REXX function of the table and no other;
#   tool pages  every option the tool's --help lists;
#   every page  renders without a warning, and names only functions that
#               the table has.
# Usage: check_man_pages.sh MANDIR EXPORTS_DEF HEADER PAGE=TOOL...
set -u
mandir=$1
table=$2
header=$3
shift 3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# The words of list $1 and of list $2 are the same: a word of $1 missing
# from $2 fails with format $3, one of $2 missing from $1 with format $4.
same_words() {
  for name in $1; do
    echo "$2" | grep -qx "$name" || fail "$(printf "$3" "$name")"
  done
  for name in $2; do
    echo "$1" | grep -qx "$name" || fail "$(printf "$4" "$name")"
  done
}

rows=$(sed -n 's/^KELPANTO_EXPORT( *[0-9]*, *\([A-Z0-9]*\), *\([a-z]*\), *"\([A-Za-z0-9]*\)".*/\1 \2 \3/p' "$table")
plain=$(echo "$rows" | awk '$2 == "plain" {print $1}')
rexx=$(echo "$rows" | awk '$2 != "plain" {print $3}')
[ -n "$plain" ] && [ -n "$rexx" ] || fail "no exports read from $table"

# Rendering, as man-db and lintian do it.
if command -v groff >/dev/null 2>&1; then
  for page in "$mandir"/*.[1-8]; do
    warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
    [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
  done
else
  echo "rendering not checked: groff is not installed"
fi

# Every KEL... and RxKel... name a page mentions is a function of the table
# or the module name KELPANTO (the header's constants, KELNAME_SOMETHING, are
# checked below; the title lines are left out).
known=$(printf '%s\n%s\nKELPANTO\n' "$plain" "$rexx")
for page in "$mandir"/*.[1-8]; do
  for name in $(grep -v '^\.TH ' "$page" | grep -oE '\b(KEL[A-Z0-9]*|RxKel[A-Za-z0-9]*)\b' | sort -u); do
    echo "$known" | grep -qx "$name" || fail "$(basename "$page") names $name, which the table lacks"
  done
done

# kelpanto(3): the plain exports, the header's declarations and constants.
page3=$mandir/kelpanto.3
headings=$(sed -n 's/^\.SS \([A-Z0-9]*\)$/\1/p' "$page3")
same_words "$plain" "$headings" "kelpanto.3 has no section for %s" \
  "kelpanto.3 has a section for %s, no plain export"
declared=$(sed -n 's/^KELPANTO_API[^(]*[ *]\([A-Z0-9]*\)(.*/\1/p' "$header")
same_words "$plain" "$declared" "kelpanto.h does not declare %s" \
  "kelpanto.h declares %s, which the table lacks"
constants=$(sed -n 's/^#define \(KEL[A-Z0-9]*_[A-Z0-9_]*\) (\{0,1\}\(-\{0,1\}[0-9][0-9]*\))\{0,1\}.*/\1 \2/p' "$header" |
            grep -v '^KELPANTO_VERSION_')
[ -n "$constants" ] || fail "no result constants read from $header"
echo "$constants" | while read -r name value; do
  roff_value=$(echo "$value" | sed 's/^-/\\-/')
  grep -qF ".BR $name \" ($roff_value)\"" "$page3" || echo "FAIL: kelpanto.3 does not list $name ($value)"
done | grep . && failures=$((failures + 1))

# kelpanto(7): the REXX functions.
page7=$mandir/kelpanto.7
headings=$(sed -n 's/^\.SS \(RxKel[A-Za-z0-9]*\)(.*/\1/p' "$page7")
same_words "$rexx" "$headings" "kelpanto.7 has no section for %s" \
  "kelpanto.7 has a section for %s, no REXX function"

# Tool pages: each option of --help, long and short, appears on the page.
for pair in "$@"; do
  page=$mandir/${pair%%=*}
  tool=${pair#*=}
  if ! help=$("$tool" --help 2>/dev/null); then
    echo "$(basename "$page"): options not checked: $tool has no --help"
    continue
  fi
  for option in $(echo "$help" | grep -oE '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | sed 's/^[ ,]*//' | sort -u); do
    roff=$(echo "$option" | sed 's/-/\\-/g')
    grep -qF -- "$roff" "$page" || fail "$(basename "$page") does not describe $option"
  done
done

# Tool pages: the exit statuses every tool has, 0 done, 1 failed, 2 usage.
for pair in "$@"; do
  page=$mandir/${pair%%=*}
  for value in 0 1 2; do
    grep -qx "\.B $value" "$page" || fail "$(basename "$page") has no exit status $value"
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "man pages match the export table and kelpanto.h"

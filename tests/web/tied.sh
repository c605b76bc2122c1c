#!/bin/sh
# Runs a program that ends with whoever started it, however that ends (a test killed by its
# timeout, say): once this script's standard input, a pipe from the caller, closes, the program is
# killed. The program's own standard input is /dev/null; its other descriptors are this script's.
# Usage: tied.sh PROGRAM [ARG...], or with TIED_PROGRAM set: tied.sh ARG... (as a browser
# launcher calls its browser).
exec 9<&0
if [ -n "${TIED_PROGRAM:-}" ]; then set -- "$TIED_PROGRAM" "$@"; fi
"$@" </dev/null 9<&- &
program=$!
(read -r _ <&9; kill "$program" 2>/dev/null) &
watcher=$!
wait "$program"
status=$?
kill "$watcher" 2>/dev/null
exit "$status"

#!/usr/bin/env bash
# The start-up benchmark and every other performance figure of the README: bench/run, with PAIRS
# pairs of start-ups (default 9). Usage: bench/startup.sh [PAIRS] [--write]
set -euo pipefail
pairs=${1:-9}
shift || true
exec "$(dirname "$0")/run" --pairs "$pairs" "$@"

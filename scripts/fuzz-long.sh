#!/usr/bin/env bash
# A long fuzzing campaign: ten million executions of every target by default, as many targets at
# once as there are processors, at the lowest priority so the machine stays usable. A finding
# stops nothing; the summary at the end names it.
#   scripts/fuzz-long.sh [--runs N | --seconds S] [target ...]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
(($# > 0)) || set -- --runs 10000000
nice -n 19 bash scripts/fuzz.sh --jobs "$(nproc)" "$@"

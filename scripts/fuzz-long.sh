#!/usr/bin/env bash
# A long fuzzing campaign: every target in turn, one at a time and at the lowest priority, so the
# machine stays usable. Ten million executions each by default; a finding stops nothing, the
# summary at the end names it.
#   scripts/fuzz-long.sh [--runs N | --seconds S] [target ...]
set -uo pipefail
cd "$(dirname "$0")/.."
(($# > 0)) || set -- --runs 10000000
nice -n 19 bash scripts/fuzz.sh "$@"

#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SECONDS CORPUS_DIR: one run of the reader fuzzer over a corpus that
# starts from the example circuits and the test fixtures.
set -euo pipefail
fuzzer=$1 seconds=$2 corpus=$3
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$corpus"
cp -n "$root"/examples/*.kesv "$root"/tests/data/*.kesv "$corpus"/ 2>/dev/null || true
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$root/fuzz/circuit.dict" "$corpus"

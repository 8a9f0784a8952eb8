#!/usr/bin/env bash
# ./fuzz.sh [SECONDS]: fuzzes the circuit reader (default 60 s) with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer. The corpus grows in build-sanitize/fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages
configure_sanitizer_build
cmake --build build-sanitize -j2 --target reader_fuzzer
exec scripts/run-fuzzer.sh build-sanitize/fuzz/reader_fuzzer "${1:-60}" build-sanitize/fuzz/corpus

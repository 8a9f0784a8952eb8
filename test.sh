#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: a Release build first, then the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer (with clang), together with
# a 30-second fuzzing run of the circuit reader.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages "${KESTROVALE_TEST_PACKAGES[@]}"
provide_comma_locale

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

configure_and_build build -DCMAKE_BUILD_TYPE=Release -DKESTROVALE_WERROR=$werror
(cd build && ctest --output-on-failure -j2 --timeout 300)

configure_sanitizer_build -DKESTROVALE_WERROR=$werror
cmake --build build-sanitize -j2
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j2 --timeout 600)

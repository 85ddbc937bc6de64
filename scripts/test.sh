#!/usr/bin/env bash
# The test command: installs what is missing, builds and runs the tests twice, once in the
# main build (warnings are errors) and once with AddressSanitizer and UndefinedBehaviorSanitizer.
#   bash scripts/test.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${TALVEN_BASE_PACKAGES[@]}"

# The headers tell how long the run has taken so far.
section() {
    printf '\n== %s  [%d s]\n' "$*" "$SECONDS"
}

run_tests() {
    local dir=$1
    section "Tests in ${dir#"$TALVEN_ROOT"/}"
    # Every test sets QT_QPA_PLATFORM=offscreen itself; no display is needed. The suites spend
    # most of their time waiting on the line, so twice as many run as there are processors.
    (cd "$dir" && ctest --output-on-failure -j"$(($(nproc) * 2))") || die "tests failed in $dir"
}

section "Main build (build/, warnings are errors)"
build_tree "$TALVEN_BUILD" "$TALVEN_MAIN_BUILD_ARGS"
run_tests "$TALVEN_BUILD"

section "Sanitizer build (build-asan/, ASan + UBSan)"
# Only what the tests run: the programs and benchmarks were built and checked above.
build_tree "$TALVEN_ROOT/build-asan" "-DCMAKE_BUILD_TYPE=Debug -DTALVEN_SANITIZE=ON" talven_tests
run_tests "$TALVEN_ROOT/build-asan"

section "All tests passed in both builds (${SECONDS} s)"

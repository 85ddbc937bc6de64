#!/usr/bin/env bash
# The test command: installs what is missing, builds and runs the tests twice, once in the
# main build (warnings are errors) and once with AddressSanitizer and UndefinedBehaviorSanitizer,
# holds the .deb to lintian, and fuzzes the reply readers and the NDEF parser with libFuzzer
# (Clang, ASan + UBSan) for a bounded time.
#   bash scripts/test.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

find_fuzz_toolchain
ensure_packages "${TALVEN_BASE_PACKAGES[@]}" "${TALVEN_FUZZ_PACKAGES[@]}" lintian

FUZZ_SECONDS=20
FUZZ_BUILD=$TALVEN_ROOT/build-fuzz
# Each with its seed corpus (a folder under tests/iso15693), fuzzed FUZZ_SECONDS in turn.
FUZZ_TARGETS=(fuzz_iso15693_decoders_libfuzzer fuzz_ndef_libfuzzer)
declare -A FUZZ_SEEDS=(
    [fuzz_iso15693_decoders_libfuzzer]=fuzz_corpus
    [fuzz_ndef_libfuzzer]=fuzz_ndef_corpus
)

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

# The fuzz targets, built on one processor with Clang.
build_fuzz() {
    # shellcheck disable=SC2034 # read by build_tree
    local TALVEN_JOBS=1
    build_tree "$FUZZ_BUILD" \
        "-DCMAKE_CXX_COMPILER=$TALVEN_FUZZ_COMPILER -DCMAKE_BUILD_TYPE=RelWithDebInfo" \
        "${FUZZ_TARGETS[@]}"
}

# Fuzzes each target from its seed corpus (real board replies, real tag memories); a crash, a
# sanitizer report or a failed check ends the run with a non-zero status.
run_fuzz() {
    local target found
    for target in "${FUZZ_TARGETS[@]}"; do
        found=$FUZZ_BUILD/corpus-$target
        rm -rf "$found" && mkdir -p "$found"
        "$FUZZ_BUILD/tests/iso15693/$target" -max_total_time="$FUZZ_SECONDS" \
            -print_final_stats=1 "$found" "$TALVEN_ROOT/tests/iso15693/${FUZZ_SEEDS[$target]}" ||
            return
    done
}

# Waits for a background step; shows its log's gist, or its end when it failed.
finish() {
    local pid=$1 log=$2 what=$3 status=0
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        die "$what failed (see $log)"
    fi
    grep -E '^(Done|stat::)' "$log" || true
}

# The .deb of the main build, as Debian holds every package: any error or warning of lintian fails.
check_debian_package() {
    section "The .deb, checked by lintian"
    rm -f "$TALVEN_BUILD"/talven_*.deb
    (cd "$TALVEN_BUILD" && cpack -G DEB >cpack.log 2>&1) || {
        cat "$TALVEN_BUILD/cpack.log" >&2
        die "making the .deb failed"
    }
    local deb
    deb=$(find "$TALVEN_BUILD" -maxdepth 1 -name 'talven_*.deb' | head -n 1)
    [ -n "$deb" ] || die "cpack made no .deb"
    lintian --fail-on error,warning "$deb" || die "lintian found errors or warnings in $deb"
    echo "$(basename "$deb"): lintian reports no error and no warning"
}

# A failure stops the whole command, background steps included.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

section "Main build (build/, warnings are errors)"
build_tree "$TALVEN_BUILD" "$TALVEN_MAIN_BUILD_ARGS"
# The suites mostly wait on the line, so the fuzz target is built beside them, and fuzzed beside
# the sanitizer suites.
mkdir -p "$FUZZ_BUILD"
build_fuzz >"$FUZZ_BUILD/build.log" 2>&1 &
fuzz_build_pid=$!
check_debian_package
run_tests "$TALVEN_BUILD"
section "Fuzz build (build-fuzz/, Clang, libFuzzer + ASan + UBSan)"
finish "$fuzz_build_pid" "$FUZZ_BUILD/build.log" "building the fuzz targets"

section "Sanitizer build (build-asan/, ASan + UBSan)"
# Only what the tests run: the programs and benchmarks were built and checked above.
build_tree "$TALVEN_ROOT/build-asan" "-DCMAKE_BUILD_TYPE=Debug -DTALVEN_SANITIZE=ON" talven_tests

run_fuzz >"$FUZZ_BUILD/fuzz.log" 2>&1 &
fuzz_pid=$!
run_tests "$TALVEN_ROOT/build-asan"
section "Fuzzing the reply readers and the NDEF parser (${FUZZ_SECONDS} s each)"
finish "$fuzz_pid" "$FUZZ_BUILD/fuzz.log" "fuzzing"

section "Windows build under Wine (build-windows/)"
bash "$TALVEN_ROOT/scripts/windows-test.sh" || die "the Windows tests failed"

section "All tests passed in both builds and the fuzzing found nothing (${SECONDS} s)"

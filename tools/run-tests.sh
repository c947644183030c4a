#!/usr/bin/env bash
# Checks the formatting, builds the project with warnings as errors (optimised; AddressSanitizer +
# UndefinedBehaviorSanitizer; the editor's thread test under ThreadSanitizer; the Windows module with
# mingw-w64; clang with libFuzzer) and runs every test suite of those builds (the Windows ones under Wine,
# the fuzz targets for a bounded time); writes the release files and packages from the release and Windows
# builds and tests the packages (installing the Debian package needs root). Exits non-zero on any failure.
# Installs the Debian packages it needs first (quick when they are already there).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

bash "$root/tools/install-dependencies.sh" --tests

echo "== format check"
bash "$root/tools/format.sh" --check

run_build() {
    local name=$1
    shift
    local dir="$root/build/$name"
    echo "== $name build"
    cmake -S "$root" -B "$dir" -G Ninja -DCINDERMILL_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    echo "== $name tests"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_build release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_build sanitize -DCMAKE_BUILD_TYPE=Debug -DCINDERMILL_SANITIZE=ON

# The hand-over of parameter values between the audio thread and the editor, and the binding's calls
# into a host whose audio thread runs meanwhile (latency announcements among them), under
# ThreadSanitizer: only those tests are built, so this step stays short.
echo "== thread-sanitizer build and test"
tsan_dir="$root/build/tsan"
cmake -S "$root" -B "$tsan_dir" -G Ninja -DCINDERMILL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCINDERMILL_TSAN=ON
cmake --build "$tsan_dir" -j "$jobs" --target cindermill_editor_thread_tests cindermill_vst3_binding_tests
TSAN_OPTIONS="halt_on_error=1" timeout 600 "$tsan_dir/tests/editor/cindermill_editor_thread_tests"
TSAN_OPTIONS="halt_on_error=1" timeout 600 "$tsan_dir/tests/vst3/cindermill_vst3_binding_tests"

# The Windows module, cross-built with mingw-w64 and tested under Wine on a virtual display (one fresh
# Wine prefix for the whole suite); it is compared with the Linux release build.
echo "== windows build"
windows="$root/build/windows"
cmake -S "$root" -B "$windows" -G Ninja -DCINDERMILL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
    -DCINDERMILL_LINUX_BUILD="$root/build/release"
cmake --build "$windows" -j "$jobs"
echo "== windows tests (Wine)"
# Now and then Wine fails to start one of many programs started at once (the test ends within a hundredth
# of a second, before printing anything); a failed test is therefore run once more, and ctest's log shows
# both runs. A test that fails twice fails the build.
bash "$root/tools/windows/wine-session.sh" --timeout 900 \
    ctest --test-dir "$windows" --output-on-failure -j "$jobs" --repeat until-pass:2

# The packages, written from the release and Windows builds above (the binaries the suites ran on,
# stripped), and tested: lintian; as root, the Debian package installed on this machine, found by Ardour in
# the system folders, used from PATH and removed again; the Windows installer under Wine, silently, with
# the VST 3 suite on the installed bundle and nothing left after the uninstall.
echo "== packages"
version=$(bash "$root/tools/packaging/version.sh")
dist="$root/build/dist"
rm -rf "$dist"
bash "$root/tools/package-release.sh" --linux-build "$root/build/release" --windows-build "$windows" "$dist"
echo "== package tests"
bash "$root/tests/packaging/deb-test.sh" "$dist/cindermill_${version}_amd64.deb" "$root/build/release"
bash "$root/tests/packaging/installer-test.sh" "$dist/Cindermill-$version-windows-x64-setup.exe" "$windows"

# The fuzz build (clang, libFuzzer, ASan + UBSan; every library instrumented for libFuzzer's coverage)
# builds everything, and each fuzz target runs for a bounded time from its seeds; a crash or a sanitizer
# report fails the run. Each target's final coverage is printed.
fuzz_seconds=${CINDERMILL_FUZZ_SECONDS:-60}
fuzz="$root/build/fuzz"
echo "== fuzz build"
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCINDERMILL_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCINDERMILL_FUZZ=ON -DCINDERMILL_SANITIZE=ON
cmake --build "$fuzz" -j "$jobs"
echo "== fuzz runs (${fuzz_seconds} s per target)"
pids=()
for target in cindermill_fuzz_preset_and_state cindermill_fuzz_host_calls cindermill_fuzz_vst_preset_file; do
    # A scratch corpus starting from the seeds, so that new inputs stay out of the source tree.
    work="$fuzz/corpus/$target"
    rm -rf "$work"
    mkdir -p "$work"
    cp "$root/tests/fuzz/corpus"/* "$work"/
    "$fuzz/tests/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$fuzz/$target-" -print_final_stats=1 "$work" \
        >"$fuzz/$target.log" 2>&1 &
    pids+=("$!")
done
status=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        status=1
    fi
done
for target in cindermill_fuzz_preset_and_state cindermill_fuzz_host_calls cindermill_fuzz_vst_preset_file; do
    if [ $status -ne 0 ]; then
        cat "$fuzz/$target.log"
    else
        # The coverage libFuzzer reached (cov: edges, ft: features, corp: inputs kept) and the run count.
        done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$fuzz/$target.log" | tail -n 1 || true)
        echo "$target: ${done_line:-no final line}"
    fi
done
[ $status -eq 0 ]

echo "== all tests passed"

#!/usr/bin/env bash
# Builds the project twice (optimised, and with AddressSanitizer + UndefinedBehaviorSanitizer),
# warnings as errors, and runs every test suite of both builds. Exits non-zero on any failure.
# Installs the Debian packages it needs first (quick when they are already there).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

bash "$root/tools/install-dependencies.sh"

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

# The hand-over of parameter values between the audio thread and the editor, under ThreadSanitizer:
# only that test is built, so this step stays short.
echo "== thread-sanitizer build and test"
tsan_dir="$root/build/tsan"
cmake -S "$root" -B "$tsan_dir" -G Ninja -DCINDERMILL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCINDERMILL_TSAN=ON
cmake --build "$tsan_dir" -j "$jobs" --target cindermill_editor_thread_tests
TSAN_OPTIONS="halt_on_error=1" timeout 600 "$tsan_dir/tests/editor/cindermill_editor_thread_tests"

# The Windows module, cross-built with mingw-w64 and tested under Wine on a virtual display (one fresh
# Wine prefix for the whole suite); it is compared with the Linux release build.
echo "== windows build"
windows="$root/build/windows"
cmake -S "$root" -B "$windows" -G Ninja -DCINDERMILL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
    -DCINDERMILL_LINUX_BUILD="$root/build/release"
cmake --build "$windows" -j "$jobs"
echo "== windows tests (Wine)"
bash "$root/tools/windows/wine-session.sh" --timeout 900 \
    ctest --test-dir "$windows" --output-on-failure -j "$jobs"

echo "== all tests passed"

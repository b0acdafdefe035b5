#!/usr/bin/env bash
# Installs what is missing (Qt included), builds, and runs every test twice:
# once plainly and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# The user interface tests run on Qt's offscreen platform, with a desktop's
# display or without one (the popup lists' entry starts a virtual X display of
# its own), and load neither the machine's OpenGL driver nor what the desktop
# names for its Qt programs (tests/app/main.cpp).
#
# ./test.sh --screens instead runs only the screenshot gallery (tests/ui) on a
# virtual X display and leaves its PNGs in build/screens/.
#
# JOBS=<n> builds and runs the tests with n jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
jobs=${JOBS:-$(nproc)}
case "$jobs" in
  ''|*[!0-9]*|0) echo "test.sh: JOBS must be a positive whole number (is \"$jobs\")." >&2; exit 1 ;;
esac
# Paths below the checkout are hashed relative to it, so a fresh clone in
# another folder still finds what an earlier build put in the compiler cache
# (the test programs and the tools that read the checkout's files name it
# relative to their own folder and find it at run time: cmake/Vexa.cmake,
# vexa_checkout_paths).
export CCACHE_BASEDIR="$PWD"
if [ "${1:-}" = --screens ]; then
  scripts/deps.sh test
  cmake -S . -B build/test -G Ninja -DVEXA_BUILD_APP=ON -DVEXA_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2" -DCMAKE_UNITY_BUILD=ON >/dev/null
  cmake --build build/test -j "$jobs" --target test_ui
  mkdir -p build/screens
  QT_QPA_PLATFORM=xcb VEXA_SCREENS="$PWD/build/screens" xvfb-run -a -s "-screen 0 1280x1024x24" build/test/tests/ui/test_ui
  echo "Screenshots: build/screens/"
  exit 0
fi
scripts/deps.sh test
# A platform the desktop names for its own programs (wayland, xcb) is not the
# tests': their windows' sizes and layouts must not depend on a window manager.
export QT_QPA_PLATFORM=offscreen

# A compiler warning fails the build here (the program's own ./run.sh build
# lets it pass).
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DVEXA_BUILD_APP=ON -DVEXA_WERROR=ON "-DVEXA_TEST_JOBS=$jobs" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

# Both builds compile each folder's files in batches (unity build): the plain
# build then takes under a third of the processor time of one that compiles
# every file on its own (measured with 4 jobs and no compiler cache: 12 against
# 38 minutes), and a change to one file rebuilds as fast. File-local names must
# therefore not repeat across the files of one folder (the plain build's test
# unity_names_unique checks them for every target, whatever the batches are).
# (A header that a file uses without including it can hide behind the file
# batched before it: the plain build's test files_compile_alone compiles every
# header on its own, and -DCMAKE_UNITY_BUILD=OFF builds every file on its own.)
echo "== plain build"
run_suite build/test -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2" -DCMAKE_UNITY_BUILD=ON
# The sanitizer build also checks every kept work-data index against its walk
# (VEXA_CHECK_CACHES): an edit that forgets to count itself aborts there.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (checked caches)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" -DVEXA_SANITIZE=ON \
    -DVEXA_CHECK_CACHES=ON -DCMAKE_UNITY_BUILD=ON

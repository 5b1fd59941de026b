#!/usr/bin/env bash
# Builds everything and runs every test, fuzzes every reader and writer for a fixed time,
# then builds the core again under AddressSanitizer + UndefinedBehaviorSanitizer and runs
# the core tests there too.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# Fuzzing that sees the code: every core library carries coverage instrumentation, and
# each target runs for a fixed time from its seed corpus under ASan and UBSan; a finding
# fails the run and leaves its input under build-fuzz/fuzz/runs/<target>/findings/.
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPICTAVO_FUZZ=ON -DPICTAVO_SANITIZE=ON -DPICTAVO_GUI=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
(cd build-fuzz && ctest --output-on-failure -j "$jobs" -L fuzzing)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPICTAVO_SANITIZE=ON -DPICTAVO_GUI=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" -L core)

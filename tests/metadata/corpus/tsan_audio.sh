#!/usr/bin/env bash
# Builds the audio corpus test with ThreadSanitizer (build/tsan, no GUI) and
# runs its eight-thread read of the corpus. Any race report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DQB_SANITIZE=OFF -DQB_BUILD_GUI=OFF -DQB_BUILD_APP=OFF -DQB_BUILD_BENCH=OFF > /dev/null
cmake --build "$root/build/tsan" -j3 --target test_metadata_audio_corpus_test
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" \
  "$root/build/tsan/tests/test_metadata_audio_corpus_test" --gtest_filter='AudioCorpus.EightThreads*'

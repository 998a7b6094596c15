#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $AMB_ASAN_DIR) and runs the whole test suite there. Any report
# fails the run. The modules are loaded with dlopen, so the flags go on every
# target kind (programs, modules and shared libraries), not only on the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${AMB_ASAN_DIR:-build-asan}
san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# GCC 12 sees members of std::regex's inner std::function as maybe uninitialised
# once the sanitizers instrument it; the sanitizers themselves check the real thing.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMB_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$san -Wno-error=maybe-uninitialized" \
  -DCMAKE_EXE_LINKER_FLAGS="$san" \
  -DCMAKE_MODULE_LINKER_FLAGS="$san" \
  -DCMAKE_SHARED_LINKER_FLAGS="$san" \
  "$@"
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# Suppressions only for what the system libraries keep; never for project code.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ (or
# $AMB_FUZZ_DIR) and runs each for a short time ($AMB_FUZZ_SECONDS, default 25)
# on its corpus in fuzz/corpus/<target>/. New inputs go to a scratch folder, so
# the corpus in the repository changes only by hand. A crash, leak or hang
# leaves its input in build-fuzz/crashes/ and fails the run. $AMB_FUZZ_TARGETS
# picks the targets (default: all). The mutations follow $AMB_FUZZ_SEED
# (default 1), so that a run can be repeated; another seed explores further.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang-14 libclang-rt-14-dev
build=${AMB_FUZZ_DIR:-build-fuzz}
seconds=${AMB_FUZZ_SECONDS:-25}
seed=${AMB_FUZZ_SEED:-1}
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build" -j "$(nproc)"
mkdir -p "$build/crashes"
# The same suppressions as the sanitizer run: caches the system's font
# libraries keep for the life of the process, never project code.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
status=0
for target in ${AMB_FUZZ_TARGETS:-svg svg_path res preset css}; do
  work="$build/corpus/$target"
  rm -rf "$work"  # each run from the corpus alone, as on a fresh machine
  mkdir -p "$work"
  dict=()
  [[ -f fuzz/$target.dict ]] && dict=(-dict="fuzz/$target.dict")
  echo "== fuzz_$target for ${seconds}s"
  if ! "$build/fuzz_$target" "$work" "fuzz/corpus/$target" "${dict[@]}" \
      -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$build/crashes/${target}-" -print_final_stats=1 2>"$build/fuzz_$target.log"; then
    status=1
    tail -n 40 "$build/fuzz_$target.log"
  fi
  grep -E '^stat::number_of_executed_units|^Done ' "$build/fuzz_$target.log" || true
done
exit $status

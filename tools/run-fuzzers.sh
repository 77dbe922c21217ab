#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzzing build (`make fuzz`) for a number of seconds each.
#
#   tools/run-fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]
#
# Each target grows a scratch corpus of its own in BUILD_DIR/fuzz-corpus/<target>/ (its seeds are
# copied in first; the seeds in the tree are only read), and writes what it finds (crash-*, leak-*,
# timeout-*, oom-*) into BUILD_DIR/fuzz-findings/<target>/. Exits non-zero when any target found
# something. More options for libFuzzer go in FUZZ_FLAGS (e.g. FUZZ_FLAGS=-jobs=4).
set -uo pipefail

build=${1:?usage: tools/run-fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
list="$build/fuzzers.txt"
[[ -f "$list" ]] || { echo "no fuzz targets listed in $list (configure with -DPELMORA_FUZZ=ON)" >&2; exit 2; }

failed=0
summary=()
while read -r name binary dict seeds; do
  [[ -n "$name" ]] || continue
  if [[ $# -gt 0 && ! " $* " == *" $name "* ]]; then continue; fi
  corpus="$build/fuzz-corpus/$name"
  findings="$build/fuzz-findings/$name"
  mkdir -p "$corpus" "$findings"
  for seed in $seeds; do
    if [[ -d "$seed" ]]; then
      find "$seed" -type f -exec cp -n -t "$corpus" {} +
    else
      cp -n "$seed" "$corpus"/
    fi
  done
  echo "== $name: $seconds s"
  log="$findings/run.log"
  # The largest seed sets the longest input.
  max_len=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -1)
  max_len=$((max_len < 4096 ? 4096 : max_len * 2))
  # shellcheck disable=SC2086
  "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -dict="$dict" -artifact_prefix="$findings/" -print_final_stats=1 ${FUZZ_FLAGS:-} \
    "$corpus" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  time=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if [[ $status -eq 0 ]]; then
    summary+=("$name: ${runs:-?} runs in ${time:-$seconds} s, ${cov:-cov: ?}, corpus $(ls "$corpus" | wc -l) inputs")
  else
    failed=$((failed + 1))
    summary+=("$name: FOUND something after ${runs:-?} runs (exit $status); see $log and $findings/")
    grep -m1 -E 'ERROR|fuzz check failed|runtime error|deadly signal' "$log" >&2
  fi
done <"$list"

printf '%s\n' "${summary[@]}"
echo "$(( ${#summary[@]} - failed )) passed, $failed failed"
[[ $failed -eq 0 ]]

#!/usr/bin/env bash
# Runs every fuzz target of a build for a fixed number of inputs, from the seeds in
# fuzz/corpus/<target>. New inputs go to a scratch folder in the build, never to the seeds.
#   fuzz/run.sh <build folder> <runs>
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
runs=$2
for seeds in fuzz/corpus/*/; do
    target=$(basename "$seeds")
    scratch="$build/fuzz-corpus/$target"
    mkdir -p "$scratch"
    echo "fuzz_$target: $runs inputs"
    log="$build/fuzz-corpus/$target.log"
    if ! "$build/fuzz/fuzz_$target" -runs="$runs" -seed=1 -max_len=4096 -timeout=10 \
            -artifact_prefix="$build/fuzz-corpus/" -print_final_stats=1 "$scratch" "$seeds" >"$log" 2>&1; then
        cat "$log"
        echo "fuzz_$target failed" >&2
        exit 1
    fi
    tail -n 4 "$log"
done

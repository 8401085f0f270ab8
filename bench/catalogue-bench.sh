#!/usr/bin/env bash
# The installed-app catalogue (bench/AppCatalogueBench.cpp) of this tree and of an older
# revision side by side, in one run: the first read, the read after one entry changed, a look
# at rest and lookups by id, at 1,000 and 10,000 entries. The older tree is taken from git
# (BASE, default main) into build/, gets this bench file, and is built Release beside this one.
# The two programs take turns, ROUNDS times (default 3); medians, and the ratio new / old.
#
#   bench/catalogue-bench.sh [BASE] [ROUNDS]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
base="${1:-main}"
rounds="${2:-3}"
jobs="${QB_BENCH_JOBS:-2}"

new_build="$root/build/bench"
old_source="$root/build/catalogue-base-src"
old_build="$root/build/catalogue-base"
configure_release "$new_build" -DQB_BENCH=ON
cmake --build "$new_build" -j"$jobs" --target bench_AppCatalogueBench >/dev/null

# The older tree is taken again only when BASE names another commit, so its build is kept.
commit="$(git -C "$root" rev-parse --verify "$base^{commit}")"
if [[ "$(cat "$old_source/.commit" 2>/dev/null)" != "$commit" ]]; then
  rm -rf "$old_source"
  mkdir -p "$old_source"
  git -C "$root" archive "$commit" | tar -x -C "$old_source"
  echo "$commit" >"$old_source/.commit"
fi
cmp -s "$root/bench/AppCatalogueBench.cpp" "$old_source/bench/AppCatalogueBench.cpp" ||
  cp "$root/bench/AppCatalogueBench.cpp" "$old_source/bench/"
cmake -S "$old_source" -B "$old_build" -DCMAKE_BUILD_TYPE=Release -DQB_BENCH=ON >/dev/null
cmake --build "$old_build" -j"$jobs" --target bench_AppCatalogueBench >/dev/null

work="$(mktemp -d /tmp/qb-catalogue-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
for ((r = 1; r <= rounds; r++)); do
  for side in old new; do
    build="$old_build"
    [[ "$side" == new ]] && build="$new_build"
    "$build/bench/bench_AppCatalogueBench" --benchmark_format=csv 2>/dev/null |
      awk -F, -v side="$side" 'NR > 1 && $1 ~ /^"BM_/ { gsub(/"/, "", $1); print side, $1, $3, $5 }' >>"$work/times"
  done
done

echo "Installed-app catalogue, $base (old) against this tree (new), medians of $rounds rounds; load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-32s %14s %14s %8s\n' benchmark old new new/old
awk '{ key = $2; unit[key] = $4; t[$1, key, ++n[$1, key]] = $3; if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
  function median(side, key,   m, i, j, v, tmp) {
    m = n[side, key]
    for (i = 1; i <= m; i++) v[i] = t[side, key, i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] < v[i]) { tmp = v[i]; v[i] = v[j]; v[j] = tmp }
    return (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
  }
  END {
    for (i = 1; i <= k; i++) {
      key = order[i]; o = median("old", key); w = median("new", key)
      printf "%-32s %11.3f %-2s %11.3f %-2s %8.3f\n", key, o, unit[key], w, unit[key], (o > 0 ? w / o : 0)
    }
  }' "$work/times"

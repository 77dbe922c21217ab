#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from .clang-format; `make format` mends it.
# Usage: scripts/check-format.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
command -v clang-format >/dev/null || { echo "clang-format is missing: run scripts/install-deps.sh" >&2; exit 1; }
mapfile -t files < <(scripts/cxx-sources.sh)
# clang-format names each file that would change in a warning "FILE:LINE:COL: ... [-Wclang-format-violations]".
report=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 clang-format --dry-run 2>&1 || true)
mapfile -t unformatted < <(grep -- '-Wclang-format-violations' <<<"$report" | cut -d: -f1 | sort -u)
if [[ ${#unformatted[@]} -gt 0 ]]; then
  echo "These files differ from .clang-format (run \`make format\`):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "${#files[@]} sources formatted"

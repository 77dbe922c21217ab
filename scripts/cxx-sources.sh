#!/usr/bin/env bash
# Lists the project's C++ sources, one a line, relative to the source folder.
set -euo pipefail
cd "$(dirname "$0")/.."
find engine toolkit frame ui board level economy services meta platform app tests bench \
  \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort

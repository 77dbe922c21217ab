#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Pelmora need (with --web, those of
# the browser build).
# Installs them with apt-get when running as root; otherwise prints the one command to run.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev
  libcpp-httplib-dev     # the game's own server (pelmora-server)
  libpq-dev postgresql   # the server's PostgreSQL store, and the server its tests start
  redis-server libhiredis-dev  # the game services' ranks in Redis, and the server their tests start
  libssl-dev             # the game services' signed tokens (HMAC-SHA256 of libcrypto)
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libicu-dev             # the text layout: bidi, line breaks, characters and scripts
  unicode-data           # Unicode's conformance files, which the text layout's tests read
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  clang libclang-rt-dev  # `make test CXX=clang++`, the sanitizers with clang, and libFuzzer (`make fuzz`)
  openssl                # the network tests' HTTPS server with a certificate of its own
  python3                # `make killtest` (tools/kill_test.py), the level generator (`make levels`)
  python3-matplotlib     # the plots of the level report (`make levels`)
)

# `make web` and `make test-web`: emcc, the Debian sources of the libraries it builds them from (and
# the ICU tools that cut its data down),
# the font subsetter, and the browser the page's tests run in.
if [[ "${1:-}" == "--web" ]]; then
  packages=(emscripten dpkg-dev python3-fonttools chromium fonts-dejavu-core fonts-noto-core
            fonts-noto-cjk libgtest-dev libgmock-dev nlohmann-json3-dev cmake ninja-build icu-devtools)
  # Node comes with emscripten; npm (for the page tests' Playwright) unless Node brought its own.
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Pelmora needs these Debian packages. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# LQT build helper.
#   ./lqt.sh run    install what is missing, build and start the program
#   ./lqt.sh test   install what is missing, build with sanitizers, run every test
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          zbar-tools poppler-utils fonts-liberation fonts-dejavu-core fonts-urw-base35 xvfb xauth
          mariadb-server python3
          libwmf-bin librsvg2-bin emf2svg qt6-translations-l10n)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() { # dir, extra cmake args...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" -j"$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLQT_BUILD_TESTS=OFF -DLQT_BUILD_BENCH=OFF
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      exec xvfb-run -a build/lqt "${@:2}"
    fi
    exec build/lqt "${@:2}"
    ;;
  test)
    install_missing
    build build-test -DCMAKE_BUILD_TYPE=Debug -DLQT_SANITIZE=ON
    cd build-test
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 120
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

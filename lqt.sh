#!/usr/bin/env bash
# LQT build helper.
#   ./lqt.sh run    install what building and running needs, build and start the program
#   ./lqt.sh test   install that and what the tests need, build with sanitizers, run every test
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the program needs: the compiler and Qt, the fonts
# of the reports and lists (Arial, Times New Roman and Courier New are met by
# their Liberation look-alikes, arrows and ticks by DejaVu Sans), Qt's German
# texts, the print service's client library (the printers' state and every
# job's answer are asked of it), and an invisible screen for a start without one.
RUN_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
              fonts-liberation fonts-dejavu-core qt6-translations-l10n libcups2-dev xvfb xauth)
# What the tests add: the test and benchmark frameworks and the real tools
# they check the program's files with (barcode decoder, PDF tools, a private
# MariaDB server, a private print service with its tools, the metafile
# renderers with libwmf's fonts, Python's csv).
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev
               zbar-tools poppler-utils mariadb-server cups-daemon cups-client python3
               libwmf-bin fonts-urw-base35 librsvg2-bin emf2svg)

install_missing() { # packages...
  local missing=()
  for p in "$@"; do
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
    install_missing "${RUN_PACKAGES[@]}"
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLQT_BUILD_TESTS=OFF -DLQT_BUILD_BENCH=OFF
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No screen here: LQT runs on an invisible screen (xvfb-run) and waits there for its" \
           "start password; meanwhile a start of LQT by the same user on a real screen only" \
           "brings this invisible one to the front and shows nothing, and once past the" \
           "password it holds the library (other users and computers are told that it is in" \
           "use). End it with Ctrl+C in this terminal."
      exec xvfb-run -a build/lqt "${@:2}"
    fi
    exec build/lqt "${@:2}"
    ;;
  test)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build-test -DCMAKE_BUILD_TYPE=Debug -DLQT_SANITIZE=ON
    cd build-test
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 120
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Installs every package the build, the programs and the tests need (Debian 12).
# Idempotent: when everything is present it only checks and returns.
# --fuzz also installs clang's sanitizer and fuzzer runtimes, which only the sanitizer and fuzz builds
# (scripts/test-sanitized.sh, scripts/fuzz.sh) need.
set -euo pipefail

PACKAGES=(
  # clang compiles the programs (scripts/build.sh); g++ the ThreadSanitizer build.
  clang-14 g++ cmake ninja-build ccache pkg-config clang-format
  # The linker of every build kind: it links the few hundred test programs several times faster.
  lld
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev
  qt6-l10n-tools qt6-qpa-plugins libgl-dev
  qt6-translations-l10n
  nlohmann-json3-dev libminizip-dev libqrencode-dev libssl-dev zlib1g-dev libjpeg-dev libgif-dev
  fonts-liberation fonts-dejavu-core
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xauth iproute2
  # Renders PDF pages to pictures for the export tests' screenshots.
  poppler-utils
  # The real-display GUI test: a virtual X server, a small window manager, keys and mouse through the server,
  # the keyboard maps, and a screenshot tool for a person trying the program by hand.
  xvfb openbox xdotool x11-xkb-utils imagemagick
  # The accessibility check of the real-display tests: the AT-SPI bus and registry, and Debian's Python
  # binding that reads the controls' names as a screen reader does.
  at-spi2-core
  python3-pyatspi
  # dbus-run-session, which gives that check a session bus of its own.
  dbus
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

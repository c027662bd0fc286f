#!/usr/bin/env bash
# Installs what is missing, checks the sources' format, the directions of their includes and that every
# file is written through the save helper, builds everything and runs every test with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/check-layers.sh
bash scripts/check-writers.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen

# ---- Real-display GUI test ------------------------------------------------------------------------------
# shell_gui_RealDisplay_small and _large run on two virtual X displays, 800x600 and 1920x1080, each with the
# openbox window manager. This block starts every process itself and ends each by its PID when the script
# ends. A display that cannot start leaves its variable unset: that GUI test then runs offscreen and skips
# its real-display checks with a message.
GUI_PIDS=()
GUI_LOG_DIR="$PWD/build/test-output/gui"
stop_gui_displays() {
  local pid
  for pid in "${GUI_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${GUI_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_gui_displays EXIT
# start_gui_display VARIABLE WIDTHxHEIGHT
start_gui_display() {
  local variable=$1 size=$2 numberfile number xvfb wm i
  if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null || ! command -v xdotool >/dev/null; then
    echo "GUI test ($size): Xvfb, openbox or xdotool is missing; it runs offscreen"
    return 0
  fi
  mkdir -p "$GUI_LOG_DIR"
  numberfile=$(mktemp)
  # -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$numberfile" \
    >"$GUI_LOG_DIR/xvfb-$size.log" 2>&1 &
  xvfb=$!
  GUI_PIDS+=("$xvfb")
  for ((i = 0; i < 100; i++)); do
    number=$(tr -dc '0-9' <"$numberfile")
    [ -n "$number" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$numberfile"
  if [ -z "${number:-}" ]; then
    echo "GUI test ($size): the X display did not start (see $GUI_LOG_DIR/xvfb-$size.log); it runs offscreen"
    return 0
  fi
  DISPLAY=":$number" openbox --sm-disable >"$GUI_LOG_DIR/openbox-$size.log" 2>&1 &
  wm=$!
  GUI_PIDS+=("$wm")
  # The window manager is up once it publishes its desktops.
  for ((i = 0; i < 100; i++)); do
    DISPLAY=":$number" xdotool get_num_desktops >/dev/null 2>&1 && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  if ! DISPLAY=":$number" xdotool get_num_desktops >/dev/null 2>&1; then
    echo "GUI test ($size): the window manager did not start (see $GUI_LOG_DIR/openbox-$size.log); it runs offscreen"
    return 0
  fi
  export "$variable=:$number"
  echo "GUI test ($size): X display :$number with openbox"
}
start_gui_display HALVOR_GUI_DISPLAY_SMALL 800x600
start_gui_display HALVOR_GUI_DISPLAY_LARGE 1920x1080
# ---- end of the real-display GUI test block ---------------------------------------------------------------

cd build
# One test per core, and two slots more for the real-display tests: they run one at a time on each of the two
# displays (their resource locks) and spend most of their time waiting for the window to show what a key did,
# so without slots of their own they would leave the cores idle while they wait.
ctest --output-on-failure -j "$(($(nproc) + 2))" "$@"

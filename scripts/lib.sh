# Shared by the project's scripts: package installation and the build helpers.
# shellcheck shell=bash

VELMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Packages to build the program and its tests.
# shellcheck disable=SC2034 # read by the scripts that source this file
VELMORA_BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev libxcb1-dev libwayland-dev
  rapidjson-dev libspdlog-dev libssl-dev libelf-dev libdbus-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core python3
)
# Further packages for the sanitizer and fuzzer builds, the schema tests of the examples and
# of the run report, the window's accessible tree read through AT-SPI (on a session bus of
# dbus-run-session's, xdotool typing into the window), the Qt window under a window manager
# (openbox, with x11-utils' xprop to see that it has taken the screen) and under Wayland
# compositors (a headless sway with Xwayland, its tree read with jq, weston, and Qt's Wayland
# plug-in), shellcheck for the scripts, and the shells whose completions the package carries.
# shellcheck disable=SC2034 # read by the scripts that source this file
VELMORA_CHECK_PACKAGES=(
  clang libclang-rt-14-dev python3-jsonschema
  python3-pyatspi at-spi2-core dbus
  openbox x11-utils xdotool shellcheck
  sway xwayland weston jq qt6-wayland
  bash-completion zsh fish
)
# Further packages for the Debian package (scripts/package.sh) and its tests: the man page
# and the tools that check it and make one from --help (mandoc, help2man), the icon sizes,
# the package tools, lintian and AppStream's validator.
# shellcheck disable=SC2034 # read by the scripts that source this file
VELMORA_PACKAGE_PACKAGES=(
  scdoc mandoc help2man python3-pil gzip dpkg-dev file binutils man-db
  desktop-file-utils lintian appstream
)
# The Windows cross-build and its tests: mingw-w64 with the POSIX thread model (the win32
# model has no std::thread), Wine to run the tests (wine64 needs the wine launcher beside it),
# icotool for the program's icon, wixl and msitools' msibuild for the installer, the header-only
# libraries and GoogleTest's sources.
# shellcheck disable=SC2034 # read by the scripts that source this file
VELMORA_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix wine wine64 icoutils wixl msitools
  rapidjson-dev libspdlog-dev libfmt-dev googletest
)
# Further packages for the whole-program benchmark scripts under bench/.
# shellcheck disable=SC2034 # read by the scripts that source this file
VELMORA_BENCH_PACKAGES=(time xvfb xauth)

# velmora_install_packages pkg...: installs the packages that are missing, as root, through
# sudo, or stops and prints the exact apt-get line to run.
velmora_install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  local line="apt-get update && apt-get install -y ${missing[*]}"
  echo "velmora: installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq &&
      sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "velmora: cannot install packages without root; run as root:" >&2
    echo "  $line" >&2
    exit 1
  fi
}

# velmora_build PRESET [target...]: configures and builds incrementally.
velmora_build() {
  local preset="$1"
  shift
  # Configured every time: a preset's cache settings then win over what an older configure of
  # the same folder left behind.
  cmake --preset "$preset" -S "$VELMORA_ROOT" >/dev/null
  if [ "$#" -gt 0 ]; then
    cmake --build "$VELMORA_ROOT/build/$preset" --target "$@"
  else
    cmake --build "$VELMORA_ROOT/build/$preset"
  fi
}

# velmora_ctest_counts LOG: "PASSED FAILED SKIPPED" of the ctest run whose output LOG holds,
# or nothing when it has no closing line (no test ran). CTest counts a skipped test among the
# passed ones in that line and names it in the list "The following tests did not run:" after
# it; here a skipped test is neither passed nor failed. What the tests print comes before the
# closing line and is not read.
velmora_ctest_counts() {
  awk '
    /[0-9]+ tests? failed out of [0-9]+/ {
      match($0, /[0-9]+ tests? failed out of [0-9]+/)
      split(substr($0, RSTART, RLENGTH), words, " ")
      failed = words[1]; total = words[6]; skipped = 0; closed = 1; listing = 0
      next
    }
    closed && /^The following tests did not run:/ { listing = 1; next }
    listing && /^[ \t]*$/ { listing = 0 }
    listing && /^[ \t]*[0-9]+ - .* [(]Skipped[)][ \t]*$/ { ++skipped }
    END { if (closed) print total - failed - skipped, failed, skipped }
  ' "$1"
}

# velmora_start_xvfb [SCREEN]: starts a virtual X server of the caller's own, its screen SCREEN
# (1280x1024x24 by default), which tells the display it took through a descriptor, and exports
# DISPLAY for it; velmora_stop_xvfb ends it.
velmora_start_xvfb() {
  local display_file
  display_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  VELMORA_XVFB_PID=$!
  local _
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    rm -f "$display_file"
    echo "velmora: Xvfb did not start" >&2
    return 1
  fi
  local number
  number="$(head -n1 "$display_file")"
  rm -f "$display_file"
  export DISPLAY=":$number"
}
velmora_stop_xvfb() {
  if [ -n "${VELMORA_XVFB_PID:-}" ]; then
    kill "$VELMORA_XVFB_PID" 2>/dev/null || true
    wait "$VELMORA_XVFB_PID" 2>/dev/null || true
    VELMORA_XVFB_PID=
  fi
  unset DISPLAY
}

# velmora_wine_prefix PREFIX: makes PREFIX afresh as the Wine prefix and keeps one wine server
# serving it until velmora_stop_wine, so that each program does not pay Wine's start. Wine's
# first start in a fresh prefix has failed now and then on a busy machine (status 53); a fresh
# prefix and server have worked on the next try. Returns wineboot's last status.
velmora_wine_prefix() {
  export WINEPREFIX="$1" WINEDEBUG=-all
  local attempt status=0
  for attempt in 1 2 3; do
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineserver -p || true
    status=0
    # Bounded: a wedged first start must fail the stage, not hold it.
    timeout 300 wine wineboot --init >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] && return 0
    echo "velmora: wine could not set up the prefix (try $attempt, status $status)" >&2
    velmora_stop_wine
  done
  return "$status"
}
velmora_stop_wine() {
  timeout 60 wineserver -k >/dev/null 2>&1 || true
  timeout 60 wineserver -w >/dev/null 2>&1 || true
}

# velmora_windows_bench TARGET: builds the Windows benchmark TARGET with the windows preset
# and sets up a fresh Wine prefix for it, with one server kept for the run.
velmora_windows_bench() {
  velmora_build windows "$1"
  unset WAYLAND_DISPLAY
  velmora_wine_prefix "$VELMORA_ROOT/build/windows/wineprefix"
  trap velmora_stop_wine EXIT
}

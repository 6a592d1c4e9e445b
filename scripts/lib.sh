# Shared by the project's scripts: package installation and the build helpers.
# shellcheck shell=bash

VELMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Packages to build the program and its tests.
VELMORA_BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  rapidjson-dev libspdlog-dev libssl-dev libelf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core python3
)
# Further packages for the sanitizer and fuzzer builds, and the schema tests of the examples
# and of the run report.
VELMORA_CHECK_PACKAGES=(clang libclang-rt-14-dev python3-jsonschema)
# Further packages for the Debian package (scripts/package.sh) and its tests: the man page,
# the icon sizes, the package tools and lintian.
VELMORA_PACKAGE_PACKAGES=(
  scdoc python3-pil gzip dpkg-dev file binutils man-db
  desktop-file-utils lintian
)
# The Windows cross-build and its tests: mingw-w64 with the POSIX thread model (the win32
# model has no std::thread), Wine to run the tests (wine64 needs the wine launcher beside it),
# icotool for the program's icon, the header-only libraries and GoogleTest's sources.
VELMORA_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix wine wine64 icoutils
  rapidjson-dev libspdlog-dev libfmt-dev googletest
)
# Further packages for the whole-program benchmark scripts under bench/.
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

# velmora_windows_bench TARGET: builds the Windows benchmark TARGET (the windows preset with the
# benchmarks on) and sets up Wine for the build's prefix.
velmora_windows_bench() {
  local build="$VELMORA_ROOT/build/windows"
  cmake --preset windows -S "$VELMORA_ROOT" >/dev/null
  cmake -S "$VELMORA_ROOT" -B "$build" -DVELMORA_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target "$1"
  export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
  unset DISPLAY WAYLAND_DISPLAY
  mkdir -p "$WINEPREFIX"
}

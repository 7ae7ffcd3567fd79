#!/usr/bin/env bash
# Installs the Debian packages the game builds and tests with. Idempotent and quiet when
# everything is already there; uses sudo when not run as root. Sourced by play and test.
set -euo pipefail

PROPSTORM_PACKAGES=(
  build-essential cmake pkg-config git python3
  libglm-dev libpcg-cpp-dev libxxhash-dev libexpected-dev libbackward-cpp-dev libdw-dev
  nlohmann-json3-dev libsqlite3-dev libspdlog-dev libfmt-dev libcli11-dev libpugixml-dev
  libbullet-dev librecast-dev libopenal-dev libtweeny-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libepoxy-dev libimgui-dev libstb-dev
  libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
)

# Parallel jobs for building and testing: $JOBS when set (a whole number, 1 or more), else every
# core. Stops the script with a message when JOBS is not a number.
propstorm_jobs() {
  local jobs="${JOBS:-$(nproc)}"
  case "$jobs" in
    ''|*[!0-9]*|0) echo "JOBS must be a whole number of parallel jobs, 1 or more (found '$jobs')" >&2; return 2 ;;
  esac
  echo "$jobs"
}

# Only the fuzz step needs these (clang with libFuzzer, the symbolizer for its stack traces, and
# expat, which judges the text resource's XML); scripts/fuzz installs them when missing.
PROPSTORM_FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm libexpat1-dev)

# propstorm_install_deps [package...]: installs the given packages (default: the game's list)
# that are not installed yet.
propstorm_install_deps() {
  local wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${PROPSTORM_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then propstorm_install_deps; fi

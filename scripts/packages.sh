# Installs Debian packages for the set-up scripts (sourced, not run).
#
#   install_packages LOG PACKAGE...
#
# As root: one line saying what is installed, the package manager's output in
# LOG, its tail on failure. Otherwise: the commands to run as root. False when
# the packages are not there afterwards.
install_packages() {
  local log=$1
  shift
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" != 0 ]; then
    echo "These Debian packages are missing: $*"
    echo "As root (e.g. with su or sudo), update the package lists, then install them:"
    echo "  apt-get update"
    echo "  apt-get install -y $*"
    return 1
  fi
  mkdir -p "$(dirname "$log")"
  echo "Installing $* (the package manager's output goes to $log)"
  if ! { apt-get update -o DPkg::Lock::Timeout=600 &&
         DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600 "$@"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "Installing the packages failed; the whole output is in $log" >&2
    return 1
  fi
}

# What the Windows build needs (scripts/windows.sh): the cross compiler, zlib
# for it, the installer's maker, wine (which runs the icon tool in the build),
# zip, and dpkg-dev to unpack Debian's source packages; its tests under wine
# also the native programs' build and a virtual display.
windows_build_packages="cmake make dpkg-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev nsis wine wine64 zip unzip"
windows_test_packages="$windows_build_packages g++ pkg-config libpng-dev xvfb xdotool python3"

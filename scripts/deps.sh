#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need. As root it runs
# apt-get; otherwise it prints the one line to run and fails when anything is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
    libcurl4-openssl-dev libjsoncpp-dev libminizip-dev zlib1g-dev
    libxcb1-dev libxcb-xinput-dev libxcb-keysyms1-dev libx11-dev libx11-xcb-dev libxi-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev libnss3-tools
    xvfb xauth x11-utils x11-xkb-utils xdotool imagemagick fonts-wqy-microhei curl unzip zip openbox
    lldb procps xdg-utils libglib2.0-bin desktop-file-utils dpkg-dev xfwm4 dbus-daemon trayer
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

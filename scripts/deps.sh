# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Marevo needs, when any is missing, and
# configures a build folder as the scripts build it. Sourced by run.sh,
# test.sh and windows-check.sh; quick when everything is there.
marevo_packages=(cmake ninja-build mold make g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
                 libbenchmark-dev libcli11-dev librsvg2-bin fonts-dejavu-core xvfb xauth)
# The About window's pictures (SVG); pdftotext and pdftoppm for the print tests.
marevo_packages+=(qt6-svg-dev poppler-utils)
# desktop-file-validate and appstreamcli for the installed desktop entry and
# AppStream metadata.
marevo_packages+=(desktop-file-utils appstream)
# The check of the window through the accessibility bus: a session bus,
# the AT-SPI bus and registry, and pyatspi (xvfb and xauth above).
marevo_packages+=(dbus-daemon at-spi2-core python3-pyatspi)
# The export's files read back by real readers: Python's mailbox, email and
# csv modules, qpdf's check and outline of a PDF (pdftotext and pdfinfo are
# poppler-utils), and gnumeric's ssconvert, a spreadsheet that opens a CSV.
marevo_packages+=(python3 qpdf gnumeric)

ensure_packages() {
    local missing=() p
    for p in "${marevo_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
            "${missing[@]}"
    fi
}

# configure_build FOLDER CMAKE-ARGUMENT...: configures FOLDER for Ninja. A
# folder configured before for another generator (make) is configured anew,
# as CMake refuses to switch.
configure_build() {
    local folder=$1
    shift
    if [ -f "$folder/CMakeCache.txt" ] &&
        ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$folder/CMakeCache.txt"; then
        rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles"
    fi
    cmake -S . -B "$folder" -G Ninja "$@" >/dev/null
}

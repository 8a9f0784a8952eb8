# Sourced by run.sh and test.sh: installs the Debian packages the build needs, once.
KESTROVALE_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev clang libclang-rt-dev locales libsuitesparse-dev)
# Only the tests use these: ngspice runs the exported netlists, desktop-file-validate checks the
# menu entry, xmllint reads the SVG exports.
KESTROVALE_TEST_PACKAGES=(ngspice desktop-file-utils libxml2-utils)

# install_missing_packages [PACKAGE...]: the build's packages and the ones named.
install_missing_packages() {
    local missing=()
    local p
    for p in "${KESTROVALE_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo -n)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The tests read and write numbers under a locale with a decimal comma; the Slovak one is made
# once from the locales package's sources.
provide_comma_locale() {
    locale -a 2>/dev/null | grep -qix 'sk_SK\.utf-\?8' && return 0
    echo "Generating the locale sk_SK.UTF-8 for the tests" >&2
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo -n)
    "${sudo[@]}" localedef -i sk_SK -c -f UTF-8 -A /usr/share/locale/locale.alias sk_SK.UTF-8
}

# The clang build with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets; the
# window is in it too, so its tests and the self-check run sanitized.
configure_sanitizer_build() {
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKESTROVALE_SANITIZE=ON -DKESTROVALE_FUZZ=ON "$@" >/dev/null
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j2
}

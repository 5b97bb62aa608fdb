# Debian packages the build, the tests and the program need; sourced by
# run.sh and test.sh. Installs only what is missing (apt-get update first).
gyrovan_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev
    qt6-tools-dev qt6-tools-dev-tools libgl-dev libqt6opengl6-dev
    libgtest-dev libbenchmark-dev clang-format
    python3
    # the Debian package (cmake --workflow --preset deb): its dependencies
    # worked out by dpkg-shlibdeps, the programs found by file
    dpkg-dev file
)

install_missing_packages() {
    local missing=()
    local p
    for p in "${gyrovan_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

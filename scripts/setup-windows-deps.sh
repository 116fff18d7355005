#!/usr/bin/env bash
# Installs what the Windows cross build needs on Debian 12 (run as root): the MinGW-w64
# compilers, zlib for MinGW and Wine from Debian's packages, and static MinGW builds of libpng,
# libjpeg-turbo and Expat made from Debian's source packages (Debian ships no MinGW builds of
# them).
# The sources come through a private apt configuration with a deb-src entry: the machine's own
# apt sources stay as they are. The libraries are installed into a prefix outside the clone,
# named after the package versions, so later runs on the same machine reuse them.
# Prints that prefix on standard output; everything else goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
exec 3>&1 1>&2

packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 wine dpkg-dev cmake make ccache)
bash scripts/install-packages.sh "${packages[@]}"

cache=${BRACKENVOX_CACHE:-/var/cache/brackenvox}
mkdir -p "$cache"
exec 9>"$cache/mingw-deps.lock"
flock 9 # one builder at a time; the others wait and then reuse its prefix

# The private apt state: the source indexes of the Debian archive entries this machine already
# uses (the same mirrors, as deb-src), refreshed once a day.
aptdir=$cache/apt
mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial"
for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    # deb822 paragraphs signed with Debian's archive key, their types turned into deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /debian-archive-keyring/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
done >"$aptdir/sources.list.d/debian-sources.sources"
{ grep -hE '^deb +' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } \
    | grep -E ' bookworm(-updates|-security|/updates)? ' | sed -E 's/^deb +/deb-src /' \
    >"$aptdir/sources.list.d/debian-sources.list" || true
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
          -o "Dir::State::Lists=$aptdir/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
          -o APT::Sandbox::User=root)
if [ -z "$(find "$aptdir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null)" ]; then
    # Older indexes still name the libraries a finished prefix was built from.
    apt-get "${apt_opts[@]}" update -qq \
        || [ -n "$(find "$aptdir/lists" -maxdepth 1 -name '*Sources*' 2>/dev/null)" ]
fi

# Every version the indexes offer, newest first.
versions_of() {
    apt-cache "${apt_opts[@]}" showsrc --only-source "$1" | sed -n 's/^Version: //p' \
        | sort -u | sort -r -V
}

# The newest version whose files can be fetched (a mirror may list one it does not carry).
fetch_source() {
    local package=$1 into=$2 version
    for version in $(versions_of "$package"); do
        rm -rf "$into" && mkdir -p "$into"
        if (cd "$into" && apt-get "${apt_opts[@]}" source -qq "$package=$version" >/dev/null 2>&1); then
            echo "$version"
            return 0
        fi
    done
    echo "no fetchable source for $package" >&2
    return 1
}

recipe=3 # raise when the way the libraries are built changes
compiler=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix-runtime 2>/dev/null \
           || x86_64-w64-mingw32-gcc-posix -dumpfullversion)
png_version=$(versions_of libpng1.6 | head -1)
jpeg_version=$(versions_of libjpeg-turbo | head -1)
expat_version=$(versions_of expat | head -1)
key=$(printf '%s\n' "$recipe" "$compiler" "$png_version" "$jpeg_version" "$expat_version" | sha256sum | cut -c1-16)

# A finished prefix for the newest versions, or one from a fallback version, is reused.
for done_marker in "$cache"/mingw-deps/*/.complete; do
    [ -e "$done_marker" ] || continue
    if grep -qx "key=$key" "$done_marker"; then
        echo "MinGW libraries: $(dirname "$done_marker") (cached)"
        echo "$(dirname "$done_marker")" >&3
        exit 0
    fi
done

prefix=$cache/mingw-deps/$key
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
toolchain=$PWD/cmake/MinGW-w64.cmake
jobs=${BRACKENVOX_JOBS:-$(nproc)}
start=$(date +%s)

png_fetched=$(fetch_source libpng1.6 "$work/png")
jpeg_fetched=$(fetch_source libjpeg-turbo "$work/jpeg")
expat_fetched=$(fetch_source expat "$work/expat")
echo "Building for MinGW: libpng1.6 $png_fetched, libjpeg-turbo $jpeg_fetched, expat $expat_fetched"

# libjpeg-turbo: the static library only, without SIMD (no assembler needed), TurboJPEG or tools.
jpeg_src=$(find "$work/jpeg" -mindepth 1 -maxdepth 1 -type d)
cmake -S "$jpeg_src" -B "$work/jpeg-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$work/jpeg-build" --target jpeg-static --parallel "$jobs" >/dev/null
install -d "$prefix/include" "$prefix/lib"
install -m 644 "$work/jpeg-build/libjpeg.a" "$prefix/lib/libjpeg.a"
install -m 644 "$work/jpeg-build/jconfig.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$jpeg_src/jpeglib.h" \
    "$jpeg_src/jpegint.h" "$prefix/include/" # jpegint.h: JUCE reads the library with JPEG_INTERNALS

# libpng: the static library only, against MinGW's zlib.
png_src=$(find "$work/png" -mindepth 1 -maxdepth 1 -type d)
cmake -S "$png_src" -B "$work/png-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >/dev/null
cmake --build "$work/png-build" --parallel "$jobs" >/dev/null
cmake --install "$work/png-build" >/dev/null

# Expat (Debian's patches applied by the source package): the static library and its two public
# headers only, no tools, tests or documentation. Without DTD support: the plug-in refuses every
# DTD where it starts, and Debian's security patches test XML_DTD as 1, which only its own
# autotools build defines it to.
expat_src=$(find "$work/expat" -mindepth 1 -maxdepth 1 -type d)/expat
cmake -S "$expat_src" -B "$work/expat-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_DTD=OFF >/dev/null
cmake --build "$work/expat-build" --parallel "$jobs" >/dev/null
install -m 644 "$work/expat-build/libexpat.a" "$prefix/lib/libexpat.a"
install -m 644 "$expat_src/lib/expat.h" "$expat_src/lib/expat_external.h" "$prefix/include/"

printf 'key=%s\nlibpng1.6=%s\nlibjpeg-turbo=%s\nexpat=%s\ncompiler=%s\n' "$key" "$png_fetched" "$jpeg_fetched" \
    "$expat_fetched" "$compiler" >"$prefix/.complete"
echo "MinGW libraries: $prefix (built in $(($(date +%s) - start)) s)"
echo "$prefix" >&3

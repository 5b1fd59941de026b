#!/usr/bin/env bash
# Builds a static libpng from Debian's own source package (its patches applied) with the
# fuzz configuration's instrumentation, so libFuzzer steers through libpng's chunk parsing
# and not only through our glue around it. Nothing fetched leaves PREFIX.
# The build is kept: when PREFIX already holds the same Debian version built with the same
# flags, nothing is done. Without the archive, an earlier build is used as it is.
# Exits non-zero when no instrumented libpng can be had; the caller then uses the system's.
# Usage: instrumented_libpng.sh PREFIX C_COMPILER "C_FLAGS"
set -euo pipefail
prefix=$1 cc=$2 cflags=$3
work=$prefix/work
library=$prefix/lib/libpng16.a stamp=$prefix/built-from
mkdir -p "$work/lists/partial"

# A private source list: the machine's apt configuration stays as it is.
cat >"$work/debian-source.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work"
             -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root -q)

version=""
if apt-get "${apt_private[@]}" update >"$work/apt.log" 2>&1; then
  # apt-get update succeeds even when nothing could be fetched: no list, no version.
  version=$(apt-cache "${apt_private[@]}" showsrc --only-source libpng1.6 2>>"$work/apt.log" |
            sed -n 's/^Version: //p' | sort -V | tail -1) || version=""
fi
wanted="$version $cc $cflags"
if [ -f "$library" ] && { [ -z "$version" ] || [ "$(cat "$stamp" 2>/dev/null)" = "$wanted" ]; }; then
  echo "instrumented libpng: $(cut -d' ' -f1 "$stamp") already built in $prefix"
  exit 0
fi
if [ -z "$version" ]; then
  echo "instrumented libpng: Debian's source archive cannot be reached (see $work/apt.log)" >&2
  exit 1
fi

echo "instrumented libpng: building $version from Debian's source package"
rm -rf "$work/source" "$work/build" "$prefix/lib" "$prefix/include" "$stamp"
(cd "$work" && rm -f libpng1.6_* &&
 apt-get "${apt_private[@]}" source --download-only "libpng1.6=$version" >>"$work/apt.log" 2>&1 &&
 dpkg-source -x libpng1.6_*.dsc source >"$work/unpack.log" 2>&1) ||
  { echo "instrumented libpng: fetching or unpacking $version failed (see $work)" >&2; exit 1; }
# Static only, no tools or tests: the fuzz targets need the library and its headers.
cmake -S "$work/source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_INSTALL_LIBDIR=lib -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
  -DPNG_TESTS=OFF >"$work/build.log" 2>&1 &&
  cmake --build "$work/build" --target install >>"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log" >&2; exit 1; }
echo "$wanted" >"$stamp"

#!/usr/bin/env bash
# Builds every library the game uses for the browser, from Debian's source packages (the
# versions in scripts/web/libs.txt), into build-web/prefix. A library already built at its
# version, against the libraries it needs as they are now, is kept: later runs only build what
# is missing or changed, and a library rebuilt at a new version rebuilds those built against
# it. With --dry-run it only says what it would build.
set -euo pipefail
dry_run=0
case ${1:-} in
--dry-run) dry_run=1 ;;
"") ;;
*) echo "usage: scripts/web/libs.sh [--dry-run]" >&2; exit 2 ;;
esac
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=env.sh
source "$here/env.sh"
src="$web_dir/src"
work="$web_dir/libs"
stamps="$web_prefix/stamps"
mkdir -p "$src" "$work" "$stamps" "$web_prefix/lib/pkgconfig" "$web_prefix/include"

# apt-get source needs a deb-src entry for the archive this machine already installs from
# (its main archive: the security archive serves no source files).
ensure_sources() {
    local listed
    listed="$(apt-cache showsrc zlib 2>/dev/null || true)"
    [[ "$listed" == *"Package: zlib"* ]] && return
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    echo "Adding a deb-src entry for the configured Debian archive"
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        # The first stanza is the main archive.
        sed -n '/^$/q;s/^Types: *deb$/Types: deb-src/;p' /etc/apt/sources.list.d/debian.sources |
            $sudo tee /etc/apt/sources.list.d/debian-src.sources > /dev/null
    else
        grep -m1 '^deb http[^ ]*/debian ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            $sudo tee /etc/apt/sources.list.d/debian-src.list > /dev/null
    fi
    $sudo apt-get update -qq
}

# Unpacks a source package (Debian's patches applied) into build-web/src/NAME.
fetch() {
    local name=$1 version=$2
    local dir="$src/$name"
    if [[ -f "$dir/.version" && "$(cat "$dir/.version")" == "$version" ]]; then return; fi
    rm -rf "$dir" "$src/dl-$name"
    mkdir -p "$src/dl-$name"
    (cd "$src/dl-$name" && apt-get source -qq --download-only "$name=$version" 2>&1 |
        grep -v 'unsandboxed as root' || true)
    dpkg-source --no-check -x "$src/dl-$name"/*.dsc "$dir" > /dev/null
    rm -rf "$src/dl-$name"
    echo "$version" > "$dir/.version"
}

# The libraries built for size: a phone downloads them, and they do little in a frame (text is
# shaped and drawn once for each new label; the saved data is written at a game's end). SDL2,
# SDL2_mixer, Box2D and {fmt} work in every frame and keep their makers' speed settings.
declare -A for_size=([zlib]=1 [libpng1.6]=1 [freetype]=1 [harfbuzz]=1 [fribidi]=1 [expat]=1
    [fontconfig]=1 [libsdl2-ttf]=1 [sqlite3]=1)
size_flags="-Oz -DNDEBUG"
# The optimization a library is compiled with.
optimization() {
    if [[ -n ${for_size[$1]:-} ]]; then echo "$size_flags"; else echo "-O2 -DNDEBUG"; fi
}

# cmake_lib NAME[/SUBDIR] OPTIONS...: a CMake project, SUBDIR being where its CMakeLists.txt is.
cmake_lib() {
    local name=${1%%/*} sub=${1#*/}
    local size=()
    if [[ -n ${for_size[$name]:-} ]]; then
        size=(-DCMAKE_C_FLAGS_RELEASE="$size_flags" -DCMAKE_CXX_FLAGS_RELEASE="$size_flags")
    fi
    [[ $sub == "$1" ]] && sub=""
    shift
    emcmake cmake -Wno-dev -S "$src/$name/$sub" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$web_prefix" -DCMAKE_PREFIX_PATH="$web_prefix" \
        -DCMAKE_FIND_ROOT_PATH="$web_prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "${size[@]}" "$@" > "$work/$name.log" 2>&1 &&
        cmake --build "$work/$name" -j "$web_jobs" >> "$work/$name.log" 2>&1 &&
        cmake --install "$work/$name" >> "$work/$name.log" 2>&1
}

autotools_lib() {
    local name=$1
    shift
    # The configure scripts of these releases predate Emscripten's target name.
    cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$src/$name/"
    [[ -d "$src/$name/build-aux" ]] && cp /usr/share/misc/config.{sub,guess} "$src/$name/build-aux/"
    local stage="$work/$name-stage"
    rm -rf "$work/$name" "$stage" && mkdir -p "$work/$name"
    # Installed into a stage first and only the prefix taken from it: fontconfig installs its
    # configuration where the page reads it, /etc/fonts, which on the building machine is the
    # system's own.
    (cd "$work/$name" &&
        CFLAGS="$(optimization "$name")" emconfigure "$src/$name/configure" --host=wasm32-unknown-emscripten \
            --prefix="$web_prefix" --disable-shared --enable-static "$@" &&
        emmake make -j "$web_jobs" && emmake make install DESTDIR="$stage") > "$work/$name.log" 2>&1
    cp -a "$stage$web_prefix/." "$web_prefix/"
    rm -rf "$stage"
}

# A static library that installs no pkg-config file gets one, so the game finds it the same
# way on both builds.
write_pc() {
    local name=$1 version=$2 libs=$3 requires=$4 cflags=${5:-}
    cat > "$web_prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$web_prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $name
Description: $name for the browser build
Version: $version
Requires: $requires
Libs: -L\${libdir} $libs
Cflags: -I\${includedir} $cflags
EOF
}

# The libraries each one is built against (each listed before it in libs.txt). A library's
# stamp holds its version and the stamps of these, so a new version of one rebuilds it too.
declare -A needs=(
    [libpng1.6]="zlib"
    [freetype]="zlib"
    [harfbuzz]="freetype"
    [fontconfig]="freetype expat"
    [libsdl2-ttf]="libsdl2 freetype harfbuzz"
    [libsdl2-mixer]="libsdl2"
)

build() {
    local name=$1 P=$web_prefix
    case $name in
    zlib)
        rm -rf "$work/zlib" && cp -r "$src/zlib" "$work/zlib"
        (cd "$work/zlib" && CFLAGS="$(optimization zlib)" emconfigure ./configure --static --prefix="$P" &&
            emmake make -j "$web_jobs" libz.a && emmake make install) > "$work/zlib.log" 2>&1
        ;;
    libpng1.6)
        cmake_lib libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
            -DZLIB_ROOT="$P" -DZLIB_LIBRARY="$P/lib/libz.a" -DZLIB_INCLUDE_DIR="$P/include"
        ;;
    freetype)
        cmake_lib freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
            -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$P/lib/libz.a" \
            -DZLIB_INCLUDE_DIR="$P/include"
        ;;
    harfbuzz)
        cmake_lib harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
            -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF
        ;;
    fribidi)
        autotools_lib fribidi --disable-docs
        ;;
    expat)
        # Debian's backported fixes test XML_DTD for 1, which the CMake template defines empty.
        sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine01 XML_DTD/' "$src/expat/expat/expat_config.h.cmake"
        cmake_lib expat/expat -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
            -DEXPAT_BUILD_TESTS=OFF -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_DOCS=OFF
        ;;
    fontconfig)
        # The page brings its fonts and its fonts.conf in the virtual file system.
        autotools_lib fontconfig --disable-docs --disable-cache-build --disable-nls \
            --with-default-fonts=/fonts --with-baseconfigdir=/etc/fonts \
            --with-cache-dir=/tmp/fontconfig FREETYPE_CFLAGS="-I$P/include/freetype2" \
            FREETYPE_LIBS="-L$P/lib -lfreetype -lz" EXPAT_CFLAGS="-I$P/include" \
            EXPAT_LIBS="-L$P/lib -lexpat"
        ;;
    libsdl2)
        cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
        ;;
    libsdl2-ttf)
        cmake_lib libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
        write_pc SDL2_ttf 2.20.1 "-lSDL2_ttf" "sdl2 freetype2 harfbuzz" "-I\${includedir}/SDL2"
        ;;
    libsdl2-mixer)
        # The game synthesizes its sounds: no decoder is needed beyond WAVE.
        cmake_lib libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
            -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
            -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
        write_pc SDL2_mixer 2.6.2 "-lSDL2_mixer" "sdl2" "-I\${includedir}/SDL2"
        ;;
    box2d)
        cmake_lib box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
            -DBOX2D_BUILD_DOCS=OFF
        ;;
    sqlite3)
        # The amalgamation is generated by the host's tools, then compiled for the browser.
        rm -rf "$work/sqlite3" && mkdir -p "$work/sqlite3"
        (cd "$work/sqlite3" && "$src/sqlite3/configure" --disable-tcl > /dev/null &&
            make sqlite3.c > /dev/null &&
            emcc $(optimization sqlite3) -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o && emar rcs libsqlite3.a sqlite3.o &&
            cp libsqlite3.a "$P/lib/" && cp sqlite3.h sqlite3ext.h "$P/include/") \
            > "$work/sqlite3.log" 2>&1
        write_pc sqlite3 3.40.1 "-lsqlite3" ""
        ;;
    fmtlib)
        cmake_lib fmtlib -DFMT_TEST=OFF -DFMT_DOC=OFF -DFMT_INSTALL=ON
        ;;
    cli11)
        cmake_lib cli11 -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
            -DCLI11_BUILD_DOCS=OFF -DCLI11_SINGLE_FILE=OFF
        ;;
    nlohmann-json3)
        cmake_lib nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON
        ;;
    *)
        echo "web libs: no recipe for $name" >&2
        return 1
        ;;
    esac
}

((dry_run)) || ensure_sources
declare -A want rebuilt
while read -r name version; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    # What the stamp must say: "VERSION [NEED ITS-STAMP] ...", e.g.
    # "2.6.3+dfsg-1 [libsdl2 2.26.5+dfsg-1] [libpng1.6 1.6.39-2+deb12u5 [zlib 1:1.2.13.dfsg-1]]".
    want[$name]=$version
    # A library built for size says so: one built before that is built again.
    [[ -n ${for_size[$name]:-} ]] && want[$name]+=" (for size)"
    after=""
    for need in ${needs[$name]:-}; do
        if [[ -z ${want[$need]:-} ]]; then
            echo "web libs: $name needs $need, which libs.txt must list before it" >&2
            exit 1
        fi
        want[$name]+=" [$need ${want[$need]}]"
        [[ -n ${rebuilt[$need]:-} ]] && after+=" $need"
    done
    stamp="$stamps/$name"
    have="$(cat "$stamp" 2> /dev/null || true)"
    # Kept when its stamp says what it must and nothing it needs is rebuilt now (a library
    # rebuilt at the same version, its stamp removed by hand, still rebuilds those after it).
    [[ "$have" == "${want[$name]}" && -z $after ]] && continue
    # A stamp written before the needed libraries were stamped holds the version alone: it was
    # built against them as they are, unless one of them is rebuilt now.
    if [[ "$have" == "$version" && -z ${for_size[$name]:-} && -z $after ]]; then
        ((dry_run)) || echo "${want[$name]}" > "$stamp"
        continue
    fi
    rebuilt[$name]=1
    echo "web libs: $name $version${after:+ (after$after)}"
    ((dry_run)) && continue
    fetch "$name" "$version"
    # In a subshell of its own so that any failing step of a recipe stops it.
    set +e
    (set -e; build "$name")
    status=$?
    set -e
    if ((status != 0)); then
        echo "web libs: building $name failed; the end of its log:" >&2
        tail -n 30 "$work/$name.log" >&2
        exit 1
    fi
    echo "${want[$name]}" > "$stamp"
done < "$here/libs.txt"

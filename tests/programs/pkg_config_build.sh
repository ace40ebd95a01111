#!/bin/sh
# The C interface used without CMake: the build installed into a prefix of its own, that
# prefix moved elsewhere (the pkg-config file must find it from its own place), the C
# example and, with gfortran, the Fortran example compiled by the lines pkg-config gives,
# and run with the library found through LD_LIBRARY_PATH.
#
#   pkg_config_build.sh SOURCE_DIR BUILD_DIR WORK_DIR [LIBDIR]
#
# LIBDIR is the build's CMAKE_INSTALL_LIBDIR (lib, or lib/<multiarch> for a /usr prefix).
set -eu
source_dir="$1"
build_dir="$2"
work="$3"
libdir="${4:-lib}"
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build_dir" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/moved"
PKG_CONFIG_PATH="$work/moved/$libdir/pkgconfig"
export PKG_CONFIG_PATH
flags="$(pkg-config --cflags --libs karventolumis)"
case "$flags" in
  *"$work/moved/"*) ;;
  *) echo "pkg-config gives no flags into the moved prefix: $flags" >&2; exit 1 ;;
esac
# shellcheck disable=SC2086  # the flags are words
cc -std=c99 -Wall -Werror -o "$work/co2_points_c" "$source_dir/examples/c/main.c" $flags
LD_LIBRARY_PATH="$work/moved/$libdir" "$work/co2_points_c"
if command -v gfortran >/dev/null 2>&1; then
  # shellcheck disable=SC2086
  gfortran -J "$work" -o "$work/co2_points_fortran" \
    "$(pkg-config --variable=fortran_module karventolumis)" \
    "$source_dir/examples/fortran/main.f90" $flags
  LD_LIBRARY_PATH="$work/moved/$libdir" "$work/co2_points_fortran"
else
  echo "gfortran not found: the Fortran example is not built"
fi

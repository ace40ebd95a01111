#!/usr/bin/env bash
# The wheel as a user gets it: installed with pip, offline, into a fresh virtual environment
# that sees Debian's numpy, pandas, dask and pytest; then imported and tested from outside the
# source tree, so that only the installed package can be found.
#
#   tests/python/wheel_smoke.sh WHEEL [BUILD_DIR]
#
# BUILD_DIR (default build) holds the console and batch programs the tests compare with.
set -euo pipefail

wheel="$(realpath "$1")"
build="$(realpath "${2:-build}")"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
python="${PYTHON:-/usr/bin/python3}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-index --disable-pip-version-check --quiet "$wheel"

cd "$work"
unset PYTHONPATH
"$work/venv/bin/python" - "$work/venv" <<'PYTHON'
import pathlib
import sys

import karventolumis

where = pathlib.Path(karventolumis.__file__).resolve()
venv = pathlib.Path(sys.argv[1]).resolve()
assert venv in where.parents, f"karventolumis was imported from {where}, not from the venv"
print(f"karventolumis {karventolumis.__version__} from {where.parent}")
print("co2_molality(323.15, 100, 1) =", karventolumis.co2_molality(323.15, 100.0, 1.0))
PYTHON

export KARVENTOLUMIS_SOURCE_DIR="$source_dir"
export KARVENTOLUMIS_CALCULATOR="$build/karventolumis"
if [[ -x "$build/karventolumis-batch" ]]; then
  export KARVENTOLUMIS_BATCH="$build/karventolumis-batch"
fi
"$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$source_dir/tests/python"

"""The wheel: setuptools runs the project's CMake build for the compiled modules
karventolumis._core and karventolumis._tables, so the C++ sources are described once, in the CMakeLists.txt files,
and the Python files come from python/karventolumis/.

    python3 -m build --no-isolation --wheel
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

ROOT = pathlib.Path(__file__).resolve().parent
# Everything setuptools makes on the way stays out of the source tree.
WORK = ROOT / "build-wheel"


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(karventolumis VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    """An extension built by CMake's target ``target``; setuptools compiles nothing."""

    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    def build_extension(self, extension):
        build_dir = WORK / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "2")
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir),
                        "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                        "-DKARVENTOLUMIS_BENCHMARKS=OFF",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", extension.target,
                        "-j", jobs], check=True)
        module = extension.name.rsplit(".", 1)[1]
        built = sorted((build_dir / "python" / "karventolumis").glob(f"{module}.*"))
        if len(built) != 1:
            raise RuntimeError(f"CMake built {len(built)} files for {extension.name}: {built}")
        destination = pathlib.Path(self.get_ext_fullpath(extension.name))
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built[0], destination)


class BuildPyWithData(build_py):
    """The package's Python files, and the measured table that `validate` reads by default,
    copied from validation/ (its one place in the sources) into the package's data/."""

    def run(self):
        super().run()
        target = pathlib.Path(self.build_lib) / "karventolumis" / "data"
        target.mkdir(parents=True, exist_ok=True)
        shutil.copy2(ROOT / "validation" / MEASURED_TABLE, target / MEASURED_TABLE)


MEASURED_TABLE = "co2_solubility_measured.csv"
WORK.mkdir(exist_ok=True)
setup(
    version=project_version(),
    packages=["karventolumis"],
    package_dir={"": "python"},
    ext_modules=[CMakeExtension("karventolumis._core", target="karventolumis_core"),
                 CMakeExtension("karventolumis._tables", target="karventolumis_tables_module")],
    cmdclass={"build_ext": CMakeBuild, "build_py": BuildPyWithData},
    options={"build": {"build_base": str(WORK / "setuptools")},
             "egg_info": {"egg_base": str(WORK)}},
    zip_safe=False,
)

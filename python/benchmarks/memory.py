"""Memory of co2_solubility on many points: the peak resident memory a call adds, beside the
size of its numeric result (the molalities, 8 bytes a point).

    cmake --build build -j 2 --target karventolumis_python
    PYTHONPATH=build/python python3 python/benchmarks/memory.py [--points N]

Each measurement runs in a process of its own: the inputs are made (T_K an array of N
points, P_bar and m_NaCl arrays too), the kernel's record of the peak resident memory is
reset (/proc/self/clear_refs), and the call is made; printed are the peak above the
resident memory before the call, in MiB and as a multiple of the molalities' size, for the
call alone and for the call with its statuses and notes asked for (r.status, r.note).
"""

import argparse
import os
import subprocess
import sys

CHILD = r"""
import sys
import numpy as np
import karventolumis as kv

def kib(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])

n, what = int(sys.argv[1]), sys.argv[2]
rng = np.random.default_rng(5)
T_K = rng.uniform(270.0, 540.0, n)    # some points refused, as in a real sweep
P_bar = rng.uniform(1.0, 2100.0, n)
m_NaCl = rng.uniform(0.0, 4.0, n)
before = kib("VmRSS")
with open("/proc/self/clear_refs", "w") as reset:
    reset.write("5")                  # the peak starts again from here
r = kv.co2_solubility(T_K, P_bar, m_NaCl)
if what == "texts":
    status, note = r.status, r.note
    assert len(status) == len(note) == n
peak = kib("VmHWM")
print((peak - before) / 1024, r.molality.nbytes / 2 ** 20, int(np.count_nonzero(~r.ok)))
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=10_000_000)
    options = parser.parse_args()
    print(f"{options.points} points, load average {os.getloadavg()[0]:.1f}")
    for what, label in (("call", "co2_solubility"), ("texts", "with .status and .note")):
        out = subprocess.run([sys.executable, "-c", CHILD, str(options.points), what],
                             capture_output=True, text=True, check=True).stdout.split()
        growth, result, refused = float(out[0]), float(out[1]), int(out[2])
        print(f"  {label:24} peak {growth:7.1f} MiB above the start, {growth / result:.2f} "
              f"times the molalities' {result:.1f} MiB ({refused} points without a molality)")


if __name__ == "__main__":
    main()

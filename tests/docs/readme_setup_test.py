"""The README's set-up lines, run as written but with apt-get's simulation (-s) in place of
installing: a package missing from the machine's archive, or packages that apt cannot
install together (Debian's nodejs beside a node from elsewhere), fail here before they
fail a newcomer.

    readme_setup_test.py README.md

Exit status 77 (skipped) where there is no apt-get.
"""

import re
import shutil
import subprocess
import sys

SKIPPED = 77
INSTALL = "sudo apt-get install "


def shell_blocks(markdown):
    return re.findall(r"^```sh\n(.*?)^```", markdown, flags=re.S | re.M)


def setup_lines(markdown):
    """The logical lines (continuations joined) that install packages by name; a line that
    installs a file (./x.deb) installs what was built, not the set-up."""
    lines = []
    for block in shell_blocks(markdown):
        for line in block.replace("\\\n", " ").splitlines():
            if INSTALL not in line:
                continue
            words = line.split(INSTALL, 1)[1].split()
            if not any(word.startswith(("./", "/")) for word in words):
                lines.append(" ".join(line.split()))
    return lines


def problems_in_the_text(lines):
    problems = []
    if len(lines) < 2:
        problems.append(f"expected the package line and the node line, found {lines}")
    for line in lines:
        names = line.split(INSTALL, 1)[1].split()
        node_packages = {"nodejs", "npm"} & set(names)
        guarded = line.startswith("command -v node ") and "command -v npm " in line
        if node_packages and not guarded:
            problems.append(f"{sorted(node_packages)} installed without the guard "
                            f"for a node from elsewhere: {line}")
        if guarded and set(names) != {"nodejs", "npm"}:
            problems.append(f"the guarded line must install nodejs and npm alone: {line}")
    return problems


def main():
    with open(sys.argv[1], encoding="utf-8") as readme:
        lines = setup_lines(readme.read())
    problems = problems_in_the_text(lines)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    if shutil.which("apt-get") is None:
        print("apt-get not found: the set-up lines are not simulated")
        return SKIPPED
    failed = 0
    for line in lines:
        simulated = line.replace(INSTALL, "apt-get -s -q install ")
        print(f"$ {simulated}", flush=True)
        run = subprocess.run(["sh", "-c", simulated], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        installs = [row for row in run.stdout.splitlines() if row.startswith("Inst ")]
        print(f"status {run.returncode}; {len(installs)} packages would be installed")
        if run.returncode != 0:
            print(run.stdout, file=sys.stderr)
            print("(were the package lists read? apt-get update)", file=sys.stderr)
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

"""Every relative link in the documentation leads somewhere: the file (or folder) exists,
and an anchor (#...) names a heading of the target page, by the slug a Markdown renderer
gives it (lower case, punctuation dropped, spaces to hyphens, -1, -2 ... for repeats).

Usage: links_test.py SOURCE_DIR. Prints each broken link and exits 1 if there is one."""

import pathlib
import re
import sys

PAGES = ["README.md", "docs/*.md", "bench/README.md", "fuzz/README.md"]

FENCE = re.compile(r"^(```|~~~).*?^\1", re.M | re.S)
INLINE_CODE = re.compile(r"`[^`\n]*`")
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$", re.M)


def prose(text):
    """The text without code blocks and inline code, where brackets are not links."""
    return INLINE_CODE.sub("", FENCE.sub("", text))


def slug(heading):
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link in a heading: its text
    text = text.replace("`", "").strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    seen = {}
    result = set()
    for heading in HEADING.findall(FENCE.sub("", path.read_text(encoding="utf-8"))):
        base = slug(heading)
        count = seen.get(base, 0)
        seen[base] = count + 1
        result.add(base if count == 0 else f"{base}-{count}")
    return result


def broken_links(source_dir):
    pages = sorted({p for pattern in PAGES for p in source_dir.glob(pattern)})
    checked = 0
    problems = []
    for page in pages:
        for target in LINK.findall(prose(page.read_text(encoding="utf-8"))):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # http:, https:, mailto: ...
                continue
            checked += 1
            file_part, _, anchor = target.partition("#")
            destination = (page.parent / file_part).resolve() if file_part else page
            where = f"{page.relative_to(source_dir)}: ({target})"
            if not destination.exists():
                problems.append(f"{where}: no such file {file_part}")
            elif anchor and destination.suffix == ".md" and anchor not in anchors(destination):
                problems.append(f"{where}: no heading #{anchor} in {file_part or page.name}")
            elif anchor and destination.suffix != ".md":
                problems.append(f"{where}: an anchor into a file that is not Markdown")
    return pages, checked, problems


def main():
    source_dir = pathlib.Path(sys.argv[1]).resolve()
    pages, checked, problems = broken_links(source_dir)
    for problem in problems:
        print(problem)
    print(f"{checked} relative links in {len(pages)} pages, {len(problems)} broken")
    # Fewer pages or links than this means the pages moved or the parser broke.
    if len(pages) < 9 or checked < 40:
        print("too few pages or links found: the test itself is broken")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

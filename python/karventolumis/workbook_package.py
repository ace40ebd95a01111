"""A workbook (.xlsx) read and written at the level of its package: the zip members and the
sheet's XML, never a model of the whole workbook.

A workbook is the user's: whatever a spreadsheet program put in it (other sheets, formats,
widths, charts, images, formulas with their values) must come back as it was. So the
package is copied member by member, byte for byte, and only the sheet that was read is
rewritten, row by row, with the result cells added or replaced and every other byte of it
kept. The sheet is read and rewritten as a stream of rows, so that memory does not grow with
its size, and before anything is unpacked the package's declared sizes are checked against
limits: a few megabytes of zip can declare gigabytes of XML.
"""

import posixpath
import re
import shutil
import zipfile
from xml.etree import ElementTree

# Limits on what a workbook may declare, checked on the zip's list of members before any is
# unpacked (CPython's reader stops at a member's declared size, so what is checked holds).
MAX_MEMBERS = 10_000
MAX_MEMBER_BYTES = 2 << 30          # one member unpacked: 2 GiB
MAX_RATIO = 200                     # unpacked to packed, for members above RATIO_FROM_BYTES
RATIO_FROM_BYTES = 1 << 20
MAX_SHARED_STRINGS_BYTES = 256 << 20  # the shared strings are held in memory while read
MAX_PART_BYTES = 16 << 20           # the workbook's list of sheets and its relationships
MAX_ROW_BYTES = 16 << 20            # one row of the sheet's XML
MAX_HEAD_BYTES = 64 << 20           # the sheet's XML before its rows
CHUNK = 4 << 20

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELATIONSHIPS = "http://schemas.openxmlformats.org/package/2006/relationships"
DOCUMENT_RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


class WorkbookError(Exception):
    """The workbook cannot be read or is refused; the message says why."""


def _size(n):
    for unit, shift in (("GiB", 30), ("MiB", 20), ("KiB", 10)):
        if n >= 1 << shift:
            return f"{n / (1 << shift):.3g} {unit}"
    return f"{n} bytes"


def check_package(book):
    """Refuses a package whose members' count, declared sizes or ratios pass the limits."""
    members = book.infolist()
    if len(members) > MAX_MEMBERS:
        raise WorkbookError(f"the workbook has {len(members)} members, above the limit of "
                            f"{MAX_MEMBERS}: not read")
    for info in members:
        if info.file_size > MAX_MEMBER_BYTES:
            raise WorkbookError(f"the workbook's member {info.filename} would unpack to "
                                f"{_size(info.file_size)}, above the limit of "
                                f"{_size(MAX_MEMBER_BYTES)}: not read")
        if (info.file_size > RATIO_FROM_BYTES
                and info.file_size > MAX_RATIO * max(info.compress_size, 1)):
            raise WorkbookError(
                f"the workbook's member {info.filename} would unpack from "
                f"{_size(info.compress_size)} to {_size(info.file_size)}, "
                f"{info.file_size / max(info.compress_size, 1):.0f} times its packed size, "
                f"above the limit of {MAX_RATIO} times: not read (a zip bomb?)")


def _small_part(book, name, limit=MAX_PART_BYTES):
    info = book.getinfo(name)
    if info.file_size > limit:
        raise WorkbookError(f"the workbook's member {name} would unpack to "
                            f"{_size(info.file_size)}, above the limit of {_size(limit)} for "
                            "it: not read")
    data = book.read(name)
    if b"<!DOCTYPE" in data or b"<!ENTITY" in data:
        raise WorkbookError(f"the workbook's member {name} declares a document type, which "
                            "no spreadsheet writes: not read")
    return ElementTree.fromstring(data)


def _relationships(book, part):
    """{id: (type, target member)} of a part's relationships."""
    folder, name = posixpath.split(part)
    rels = posixpath.join(folder, "_rels", name + ".rels")
    if rels not in book.NameToInfo:
        return {}
    found = {}
    for rel in _small_part(book, rels).iter(f"{{{RELATIONSHIPS}}}Relationship"):
        target = rel.get("Target", "")
        if rel.get("TargetMode") == "External":
            continue
        member = target.lstrip("/") if target.startswith("/") else posixpath.normpath(
            posixpath.join(folder, target))
        found[rel.get("Id")] = (rel.get("Type", ""), member)
    return found


class Package:
    """The parts of a workbook that reading one sheet needs."""

    def __init__(self, book, sheet_name=None):
        self.book = book
        check_package(book)
        document = [member for kind, member in _relationships(book, "").values()
                    if kind.endswith("/officeDocument")]
        if not document or document[0] not in book.NameToInfo:
            raise WorkbookError("the file holds no workbook (no xl/workbook.xml)")
        workbook_part = document[0]
        relationships = _relationships(book, workbook_part)
        sheets = []
        for sheet in _small_part(book, workbook_part).iter(f"{{{MAIN}}}sheet"):
            kind, member = relationships.get(sheet.get(f"{{{DOCUMENT_RELATIONSHIPS}}}id"),
                                             ("", ""))
            if kind.endswith("/worksheet"):
                sheets.append((sheet.get("name", ""), member))
        if not sheets:
            raise WorkbookError("the workbook has no worksheet")
        self.sheet_names = [name for name, _ in sheets]
        if sheet_name is None:
            self.sheet_name, self.sheet_member = sheets[0]
        else:
            chosen = [s for s in sheets if s[0] == sheet_name]
            chosen = chosen or [s for s in sheets if s[0].casefold() == sheet_name.casefold()]
            if not chosen:
                listed = ", ".join(repr(name) for name in self.sheet_names)
                raise WorkbookError(f"--sheet: no sheet {sheet_name!r}; the workbook's sheets "
                                    f"are {listed}")
            self.sheet_name, self.sheet_member = chosen[0]
        if self.sheet_member not in book.NameToInfo:
            raise WorkbookError(f"the sheet {self.sheet_name!r} is missing from the package "
                                f"({self.sheet_member})")
        strings = [member for kind, member in relationships.values()
                   if kind.endswith("/sharedStrings")]
        self.strings_member = strings[0] if strings and strings[0] in book.NameToInfo else None

    def shared_strings(self):
        """The shared strings, in order, read as a stream."""
        if self.strings_member is None:
            return []
        info = self.book.getinfo(self.strings_member)
        if info.file_size > MAX_SHARED_STRINGS_BYTES:
            raise WorkbookError(f"the workbook's shared strings would unpack to "
                                f"{_size(info.file_size)}, above the limit of "
                                f"{_size(MAX_SHARED_STRINGS_BYTES)}: not read")
        strings = []
        with self.book.open(info) as stream:
            for item in _elements(stream, b"si", "a shared string"):
                strings.append(_rich_text(item))
        return strings


def _elements(stream, tag, what):
    """The bytes of every <tag>...</tag> (or <tag/>) of a stream, one at a time, none longer
    than MAX_ROW_BYTES."""
    start = re.compile(rb"<(?:\w+:)?" + tag + rb"[\s>/]")
    buffer = b""
    position = 0
    ended = False
    while True:
        found = start.search(buffer, position)
        if found is not None:
            close = buffer.find(b">", found.start())
            if close >= 0 and buffer[close - 1:close] == b"/":
                yield buffer[found.start():close + 1]
                position = close + 1
                continue
            prefix = buffer[found.start() + 1:found.end() - 1 - len(tag)]
            end = buffer.find(b"</" + prefix + tag + b">", found.end())
            if end >= 0:
                stop = end + len(tag) + len(prefix) + 3
                yield buffer[found.start():stop]
                position = stop
                continue
        if ended:
            return
        kept = buffer[found.start():] if found is not None else buffer[-64:]
        if len(kept) > MAX_ROW_BYTES:
            raise WorkbookError(f"{what} of more than {_size(MAX_ROW_BYTES)} in the workbook's "
                                "XML: not read")
        chunk = stream.read(CHUNK)
        ended = not chunk
        buffer = kept + chunk
        position = 0


_TEXT = re.compile(rb"<(?:\w+:)?t(?:\s[^>]*)?>(.*?)</(?:\w+:)?t>|<(?:\w+:)?t(?:\s[^>]*)?/>", re.S)
_PHONETIC = re.compile(rb"<(?:\w+:)?rPh\b.*?</(?:\w+:)?rPh>", re.S)
_ENTITY = re.compile(r"&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);")
_NAMED = {"amp": "&", "lt": "<", "gt": ">", "quot": '"', "apos": "'"}
_CDATA = re.compile(rb"<!\[CDATA\[(.*?)\]\]>", re.S)


def _entity(found):
    name = found.group(1)
    if name[0] == "#":
        return chr(int(name[2:], 16) if name[1] in "xX" else int(name[1:]))
    return _NAMED[name]


def xml_text(raw):
    """The text of an element's content bytes: entities and CDATA sections read."""
    if b"<![CDATA[" in raw:
        pieces, at = [], 0
        for found in _CDATA.finditer(raw):
            pieces.append(xml_text(raw[at:found.start()]))
            pieces.append(found.group(1).decode("utf-8"))
            at = found.end()
        pieces.append(xml_text(raw[at:]))
        return "".join(pieces)
    text = raw.decode("utf-8")
    if "&" in text:
        text = _ENTITY.sub(_entity, text)
    if "\r" in text:  # XML reads CR LF and CR alone as LF
        text = text.replace("\r\n", "\n").replace("\r", "\n")
    return text


def _rich_text(item):
    """The text of a string item (<si> or <is>): its runs, without phonetic guides."""
    if b"<rPh" in item or (b":rPh" in item):
        item = _PHONETIC.sub(b"", item)
    return "".join(xml_text(found.group(1) or b"") for found in _TEXT.finditer(item))


# Column letters and numbers (A is 1).
_COLUMNS = {}


def column_number(letters):
    number = _COLUMNS.get(letters)
    if number is None:
        number = 0
        for c in letters:
            number = number * 26 + (c - 64)
        _COLUMNS[letters] = number
    return number


def column_letters(number):
    letters = ""
    while number:
        number, rest = divmod(number - 1, 26)
        letters = chr(65 + rest) + letters
    return letters


_REFERENCE = re.compile(rb"([A-Z]+)([0-9]+)")
_ATTRIBUTE = re.compile(rb"""([\w:]+)\s*=\s*(?:"([^"]*)"|'([^']*)')""")


def attributes(tag):
    """The attributes of a start tag's bytes, as {name: value bytes}."""
    return {found.group(1): (found.group(2) if found.group(2) is not None else found.group(3))
            for found in _ATTRIBUTE.finditer(tag)}


class Cell:
    """One cell of a row: where it lies in the row's bytes, its column, its attributes after
    r (read when asked for) and its content (None for an empty element)."""

    __slots__ = ("start", "end", "column", "_rest", "_attributes", "content")

    def __init__(self, start, end, column, rest, content):
        self.start, self.end, self.column = start, end, column
        self._rest, self._attributes, self.content = rest, None, content

    @property
    def attributes(self):
        if self._attributes is None:
            self._attributes = attributes(self._rest)
        return self._attributes

    @property
    def has_value(self):
        return self.content is not None and _VALUE_MARK.search(self.content) is not None


_VALUE_MARK = re.compile(rb"<(?:\w+:)?(?:v|f|is)[\s>/]")


class Row:
    """One <row> of a sheet's XML: its number, its start tag and its cells, found when
    asked for."""

    __slots__ = ("data", "number", "tag_end", "empty_element", "_cells", "_pattern")

    def __init__(self, data, number, tag_end, empty_element, pattern):
        self.data, self.number, self.tag_end = data, number, tag_end
        self.empty_element, self._cells, self._pattern = empty_element, None, pattern

    @property
    def cells(self):
        if self._cells is None:
            self._cells = [] if self.empty_element else _cells(self.data, self.tag_end,
                                                                 self._pattern)
        return self._cells

    def last_column(self):
        """The column of the row's last cell, found without reading the others: 0 for none,
        None when it cannot be so found (a last cell without r first)."""
        data = self.data
        at = data.rfind(b'c r="')
        if at < 1 or data[at - 1:at] not in (b"<", b":"):
            return 0 if _CELL_START.search(data, self.tag_end) is None else None
        if _CELL_START.search(data, at + 1) is not None:
            return None
        found = _REFERENCE.match(data, at + 5)
        return column_number(found.group(1)) if found else None


_CELL_START = re.compile(rb"<(?:\w+:)?c[\s>/]")
_R_ATTRIBUTE = re.compile(rb"""(?:^|\s)r\s*=\s*["']([A-Z]+)""")


def _cells(data, start, pattern):
    cells = []
    column = 0
    for found in pattern.finditer(data, start):
        letters = found.group(1)
        if letters is None:
            given = _R_ATTRIBUTE.search(found.group(2))
            letters = given.group(1) if given else None
        column = column_number(letters) if letters else column + 1
        cells.append(Cell(found.start(), found.end(), column, found.group(2),
                          found.group(4) if found.group(3) != b"/>" else None))
    return cells


class SheetXml:
    """The bytes of a sheet's XML as a stream of pieces: the head up to and including
    <sheetData>, each row with what follows it up to the next, and the tail."""

    _DATA = re.compile(rb"<(\w+:)?sheetData(\s[^>]*)?(/?)>")

    def __init__(self, stream):
        self.stream = stream
        buffer = b""
        while True:
            found = self._DATA.search(buffer)
            if found is not None:
                break
            if len(buffer) > MAX_HEAD_BYTES:
                raise WorkbookError("the sheet's XML has no rows within its first "
                                    f"{_size(MAX_HEAD_BYTES)}: not read")
            chunk = stream.read(CHUNK)
            if not chunk:
                raise WorkbookError("the sheet's XML has no <sheetData>: no worksheet")
            buffer += chunk
        self.prefix = found.group(1) or b""
        self.head = buffer[:found.end()]
        self.no_rows = found.group(3) == b"/"
        self._rest = buffer[found.end():]
        p = re.escape(self.prefix)
        self._row_start = re.compile(rb"<" + p + rb"row[\s>/]")
        self._row_end = b"</" + self.prefix + b"row>"
        self._data_end = b"</" + self.prefix + b"sheetData>"
        self._cell = re.compile(rb'<' + p + rb'c(?:\s+r="([A-Z]+)[0-9]*")?((?:\s[^>]*?)?)(/>|>(.*?)</'
                                + p + rb"c>)", re.S)
        self.tail = b""
        self._refuse_comments(self._rest, 0)

    def _refuse_comments(self, buffer, start):
        """No spreadsheet program writes comments among the rows; one could hide a row from
        this reader, so such a sheet is refused rather than read wrong."""
        end = buffer.find(self._data_end, start)
        if buffer.find(b"<!--", start, end if end >= 0 else len(buffer)) >= 0:
            raise WorkbookError("the sheet's XML has a comment among its rows, which no "
                                "spreadsheet program writes: not read")

    def pieces(self):
        """Yields (row bytes, the bytes after it up to the next row); then self.tail is set."""
        if self.no_rows:
            self.tail = self._rest + self.stream.read_rest()
            return
        buffer = self._rest
        self._rest = b""
        position = 0
        ended = False
        while True:
            found = self._row_start.search(buffer, position)
            stop = -1
            if found is not None:
                close = buffer.find(b">", found.start())
                if close >= 0 and buffer[close - 1:close] == b"/":
                    stop = close + 1
                elif close >= 0:
                    end = buffer.find(self._row_end, close)
                    if end >= 0:
                        stop = end + len(self._row_end)
            if stop >= 0:
                # What lies between this row and the next (blanks) goes with it.
                following = self._row_start.search(buffer, stop)
                data_end = buffer.find(self._data_end, stop,
                                       following.start() if following is not None else len(buffer))
                if following is not None and data_end < 0:
                    yield buffer[found.start():stop], buffer[stop:following.start()]
                    position = following.start()
                    continue
                if data_end >= 0:
                    yield buffer[found.start():stop], buffer[stop:data_end]
                    self.tail = buffer[data_end:] + self.stream.read_rest()
                    return
            elif found is None:
                data_end = buffer.find(self._data_end, position)
                if data_end >= 0:
                    self.tail = buffer[data_end:] + self.stream.read_rest()
                    return
            if ended:
                raise WorkbookError("the sheet's XML ends inside its rows: a damaged workbook")
            kept = buffer[found.start():] if found is not None else buffer[position:]
            if len(kept) > MAX_ROW_BYTES:
                raise WorkbookError(f"a row of more than {_size(MAX_ROW_BYTES)} in the sheet's "
                                    "XML: not read")
            chunk = self.stream.read(CHUNK)
            ended = not chunk
            buffer = kept + chunk
            position = 0
            self._refuse_comments(buffer, max(0, len(kept) - 3))

    def rows(self):
        """Yields (Row, the bytes after it), numbering rows without r as following the last."""
        number = 0
        for data, after in self.pieces():
            close = data.find(b">")
            given = _ROW_NUMBER.match(data, 1)
            if given is None:
                given = attributes(data[:close]).get(b"r")
            else:
                given = given.group(1)
            number = int(given) if given else number + 1
            yield Row(data, number, close + 1, data[close - 1:close] == b"/", self._cell), after


_ROW_NUMBER = re.compile(rb'(?:\w+:)?row\s+r="([0-9]+)"')


class LimitedStream:
    """A member's stream that also reads whatever is left, in one piece (the tail after the
    rows: a few kilobytes of merged cells, drawings and settings)."""

    def __init__(self, stream):
        self._stream = stream

    def read(self, size=-1):
        return self._stream.read(size)

    def read_rest(self):
        rest = []
        total = 0
        while True:
            chunk = self._stream.read(CHUNK)
            if not chunk:
                return b"".join(rest)
            total += len(chunk)
            if total > MAX_HEAD_BYTES:
                raise WorkbookError("the sheet's XML after its rows is larger than "
                                    f"{_size(MAX_HEAD_BYTES)}: not read")
            rest.append(chunk)


_V = re.compile(rb"<(?:\w+:)?v(?:\s[^>]*)?>(.*?)</(?:\w+:)?v>", re.S)
_F = re.compile(rb"<(?:\w+:)?f[\s>/]")
_IS = re.compile(rb"<(?:\w+:)?is>(.*?)</(?:\w+:)?is>", re.S)


class FormulaNotCalculated(Exception):
    """A cell holds a formula whose value the workbook does not store."""


def cell_value(cell, strings):
    """The value of a cell, as a spreadsheet shows it: a float, a str, a bool, or None for
    an empty cell. A formula's value is the one the workbook stores; FormulaNotCalculated
    when it stores none."""
    content = cell.content
    if content is None:
        return None
    kind = cell.attributes.get(b"t", b"n")
    if kind == b"inlineStr":
        found = _IS.search(content)
        return _rich_text(found.group(1)) if found else None
    found = _V.search(content)
    raw = found.group(1) if found else b""
    if not raw:
        if _F.search(content):
            raise FormulaNotCalculated()
        return None
    if kind == b"s":
        return strings[int(raw)]
    if kind == b"b":
        return raw.strip() == b"1"
    if kind in (b"str", b"e", b"d"):
        return xml_text(raw)
    try:
        return float(raw)
    except ValueError:
        return xml_text(raw)


def escape_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def number_cell(reference, style, value, prefix=""):
    """A cell holding a number, written as its shortest text that reads back as it; its
    elements with the sheet's namespace prefix ("x:" where the sheet's elements have one)."""
    return f'<{prefix}c r="{reference}"{style}><{prefix}v>{value!r}</{prefix}v></{prefix}c>'


def text_cell(reference, style, text, prefix=""):
    """A cell holding text as an inline string: text, whatever it begins with."""
    space = ' xml:space="preserve"' if text != text.strip() else ""
    return (f'<{prefix}c r="{reference}"{style} t="inlineStr"><{prefix}is><{prefix}t{space}>'
            f'{escape_text(text)}</{prefix}t></{prefix}is></{prefix}c>')


def empty_cell(reference, style, prefix=""):
    """A cell of no value that keeps a format."""
    return f'<{prefix}c r="{reference}"{style}/>'


def member_info(info):
    """A new member's header after an old one's: the same name, date, compression,
    attributes and comment."""
    made = zipfile.ZipInfo(info.filename, info.date_time)
    made.compress_type = info.compress_type
    made.external_attr = info.external_attr
    made.create_system = info.create_system
    made.comment = info.comment
    return made


def copy_member(source, info, target):
    """A member copied to the zip being written, its content byte for byte, as a stream."""
    with source.open(info) as reading, target.open(
            member_info(info), "w", force_zip64=info.file_size > 1 << 30) as writing:
        shutil.copyfileobj(reading, writing, CHUNK)

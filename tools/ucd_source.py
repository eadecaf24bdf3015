"""Reading the pinned Unicode Character Database, shared by the table
generators (tools/unicode_tables.py, tools/idna_tables.py).

Source: Debian's package unicode-data, version 15.0.0-1 (Unicode 15.0.0),
installed by scripts/install-deps.sh into /usr/share/unicode. Every file read
here must say in its first line that it belongs to that version; another
version is refused, so the tables can never drift silently.
"""
import os
import sys

UNICODE_VERSION = "15.0.0"
SOURCE_PACKAGE = "Debian unicode-data 15.0.0-1"
DATA_DIR = "/usr/share/unicode"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAX = 0x110000


def read_lines(name, versioned=True):
    path = os.path.join(DATA_DIR, name)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if versioned:
        stem = os.path.splitext(os.path.basename(name))[0]
        expected = f"# {stem}-{UNICODE_VERSION}.txt"
        if lines[0].strip() != expected:
            sys.exit(f"{path}: first line is {lines[0]!r}, expected {expected!r}")
    return lines


def data_fields(lines):
    for line in lines:
        line = line.split("#", 1)[0].strip()
        if line:
            yield [field.strip() for field in line.split(";")]


def code_range(text):
    if ".." in text:
        first, last = text.split("..")
        return int(first, 16), int(last, 16)
    return int(text, 16), int(text, 16)


def property_set(name, wanted):
    """Code points that have the binary property `wanted` in file `name`."""
    points = set()
    for fields in data_fields(read_lines(name)):
        if fields[1] == wanted:
            first, last = code_range(fields[0])
            points.update(range(first, last + 1))
    if not points:
        sys.exit(f"{name}: no code point has {wanted}")
    return points


def property_values(name, default):
    """The value of an enumerated property for every code point, from a file
    of `range ; value` lines (the extracted/Derived*.txt files)."""
    values = [default] * MAX
    for fields in data_fields(read_lines(name)):
        first, last = code_range(fields[0])
        values[first : last + 1] = [fields[1]] * (last - first + 1)
    return values


class UnicodeData:
    """UnicodeData.txt: general category of every code point, and for the
    code points that have them the simple lower-case mapping, the canonical
    combining class and the canonical decomposition.

    UnicodeData.txt has no version line; its version is that of the other
    files of the same package, checked through ReadMe.txt.
    """

    def __init__(self):
        readme = "\n".join(read_lines("ReadMe.txt", versioned=False))
        if f"Version {UNICODE_VERSION}" not in readme and f"/{UNICODE_VERSION}/" not in readme:
            sys.exit(f"{DATA_DIR}/ReadMe.txt does not name Unicode {UNICODE_VERSION}")
        self.category = {}
        self.lower = {}
        self.combining_class = {}
        self.decomposition = {}  # canonical ones only: <tagged> ones are compatibility
        pending_first = None
        for line in read_lines("UnicodeData.txt", versioned=False):
            if not line:
                continue
            fields = line.split(";")
            cp = int(fields[0], 16)
            if fields[1].endswith(", First>"):
                pending_first = cp
                continue
            first = pending_first if fields[1].endswith(", Last>") else cp
            pending_first = None
            for c in range(first, cp + 1):
                self.category[c] = fields[2]
            if fields[3] != "0":
                self.combining_class[cp] = int(fields[3])
            if fields[5] and not fields[5].startswith("<"):
                self.decomposition[cp] = [int(x, 16) for x in fields[5].split()]
            if fields[13]:
                self.lower[cp] = int(fields[13], 16)


def two_stage(values, shift):
    size = 1 << shift
    blocks = {}
    index = []
    stage2 = []
    for start in range(0, len(values), size):
        block = tuple(values[start : start + size])
        if block not in blocks:
            blocks[block] = len(blocks)
            stage2 += block
        index.append(blocks[block])
    return index, stage2


def hex_list(values, per_line, width):
    items = [f"0x{v:0{width}X}" for v in values]
    lines = []
    for i in range(0, len(items), per_line):
        lines.append("    " + ", ".join(items[i : i + per_line]) + ",")
    return "\n".join(lines)

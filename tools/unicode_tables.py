#!/usr/bin/env python3
"""Builds src/support/unicode/unicode_tables.cpp from the Unicode Character
Database, the only place the program's Unicode facts come from.

Source: Debian's package unicode-data, version 15.0.0-1 (Unicode 15.0.0),
installed by scripts/install-deps.sh into /usr/share/unicode. Every file read
here must say in its first line that it belongs to that version; another
version is refused, so the tables can never drift silently.

    tools/unicode_tables.py            rewrite the generated file
    tools/unicode_tables.py --check    exit 1 when the committed file differs

Tables built:
  * facts: Alphabetic, numeric (General_Category Nd, Nl, No), the regex word
    class (Alphabetic, Mark, Nd, Pc, Join_Control), Cased and Case_Ignorable,
    one byte of bits per code point, stored as a two-stage table (blocks of
    code points, identical blocks kept once);
  * lower-casing: the simple lower-case mappings as runs of code points that
    move by the same distance (every code point, or every second one), the
    unconditional full mappings of SpecialCasing.txt, and its Final_Sigma
    mapping.
"""
import argparse
import os
import sys

UNICODE_VERSION = "15.0.0"
SOURCE_PACKAGE = "Debian unicode-data 15.0.0-1"
DATA_DIR = "/usr/share/unicode"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "src", "support", "unicode", "unicode_tables.cpp")
MAX = 0x110000

ALPHABETIC, NUMERIC, WORD, CASED, CASE_IGNORABLE = 1, 2, 4, 8, 16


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


def unicode_data():
    """General category and simple lower-case mapping of every listed code point.

    UnicodeData.txt has no version line; its version is that of the other
    files of the same package, checked through ReadMe.txt.
    """
    readme = "\n".join(read_lines("ReadMe.txt", versioned=False))
    if f"Version {UNICODE_VERSION}" not in readme and f"/{UNICODE_VERSION}/" not in readme:
        sys.exit(f"{DATA_DIR}/ReadMe.txt does not name Unicode {UNICODE_VERSION}")
    category = {}
    lower = {}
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
            category[c] = fields[2]
        if fields[13]:
            lower[cp] = int(fields[13], 16)
    return category, lower


def build_facts():
    category, _ = unicode_data()
    alphabetic = property_set("DerivedCoreProperties.txt", "Alphabetic")
    cased = property_set("DerivedCoreProperties.txt", "Cased")
    ignorable = property_set("DerivedCoreProperties.txt", "Case_Ignorable")
    join_control = property_set("PropList.txt", "Join_Control")
    facts = bytearray(MAX)
    for cp in range(MAX):
        gc = category.get(cp, "Cn")
        bits = 0
        if cp in alphabetic:
            bits |= ALPHABETIC | WORD
        if gc in ("Nd", "Nl", "No"):
            bits |= NUMERIC
        if gc in ("Mn", "Mc", "Me", "Nd", "Pc") or cp in join_control:
            bits |= WORD
        if cp in cased:
            bits |= CASED
        if cp in ignorable:
            bits |= CASE_IGNORABLE
        facts[cp] = bits
    return facts


def two_stage(values, shift):
    size = 1 << shift
    blocks = {}
    index = []
    stage2 = bytearray()
    for start in range(0, MAX, size):
        block = bytes(values[start : start + size])
        if block not in blocks:
            blocks[block] = len(blocks)
            stage2 += block
        index.append(blocks[block])
    return index, stage2


def smallest_two_stage(values):
    best = None
    for shift in range(4, 11):
        index, stage2 = two_stage(values, shift)
        index_bytes = 1 if max(index) < 256 else 2
        size = len(index) * index_bytes + len(stage2)
        if best is None or size < best[0]:
            best = (size, shift, index, stage2, index_bytes)
    return best


def lower_case():
    _, simple = unicode_data()
    full = {}
    final_sigma = None
    for fields in data_fields(read_lines("SpecialCasing.txt")):
        cp = int(fields[0], 16)
        mapping = [int(x, 16) for x in fields[1].split()]
        condition = fields[4] if len(fields) > 4 else ""
        if not condition:
            if mapping != [simple.get(cp, cp)]:
                full[cp] = mapping
        elif condition == "Final_Sigma":
            if final_sigma is not None or len(mapping) != 1:
                sys.exit("SpecialCasing.txt: expected one single-character Final_Sigma mapping")
            final_sigma = (cp, mapping[0])
        # Language-specific mappings (tr, az, lt) are left out: the program
        # lower-cases without a locale.
    if final_sigma is None:
        sys.exit("SpecialCasing.txt: no Final_Sigma mapping")
    runs = []  # [first, count, stride, delta]
    for cp in sorted(simple):
        delta = simple[cp] - cp
        if runs:
            first, count, stride, run_delta = runs[-1]
            last = first + (count - 1) * stride
            if run_delta == delta and count == 1 and cp - last in (1, 2):
                runs[-1] = [first, 2, cp - last, delta]
                continue
            if run_delta == delta and count > 1 and cp - last == stride:
                runs[-1][1] += 1
                continue
        runs.append([cp, 1, 1, delta])
    return runs, full, final_sigma


def hex_list(values, per_line, width):
    items = [f"0x{v:0{width}X}" for v in values]
    lines = []
    for i in range(0, len(items), per_line):
        lines.append("    " + ", ".join(items[i : i + per_line]) + ",")
    return "\n".join(lines)


def render():
    facts = build_facts()
    size, shift, index, stage2, index_bytes = smallest_two_stage(facts)
    runs, full, final_sigma = lower_case()
    index_type = "uint8_t" if index_bytes == 1 else "uint16_t"
    max_full = max(len(m) for m in full.values())
    out = []
    out.append(f"""// Generated by tools/unicode_tables.py from the Unicode Character Database,
// Unicode {UNICODE_VERSION} ({SOURCE_PACKAGE}). Do not edit: change the
// generator or move to another Unicode version (docs/architecture.md).
// clang-format off
#include "support/unicode/unicode_tables.h"

namespace qelvo::unicode::tables {{

const char kUnicodeVersion[] = "{UNICODE_VERSION}";

namespace {{

// Facts: {len(index)} blocks of {1 << shift} code points, {len(stage2) >> shift} of them distinct
// ({size} bytes).
constexpr unsigned kFactShift = {shift};
constexpr {index_type} kFactBlocks[{len(index)}] = {{
{hex_list(index, 16, 2 if index_bytes == 1 else 4)}
}};
constexpr uint8_t kFactValues[{len(stage2)}] = {{
{hex_list(stage2, 16, 2)}
}};

constexpr LowerRun kLowerRuns[{len(runs)}] = {{""")
    for first, count, stride, delta in runs:
        out.append(f"    {{0x{first:04X}, {delta}, {count}, {stride}}},")
    out.append(f"""}};

constexpr FullLowerMapping kFullLower[{len(full)}] = {{""")
    for cp in sorted(full):
        mapping = ", ".join(f"0x{c:04X}" for c in full[cp])
        out.append(f"    {{0x{cp:04X}, {len(full[cp])}, {{{mapping}}}}},")
    out.append(f"""}};

}}  // namespace

static_assert(kMaxFullLowerLength >= {max_full});

uint8_t facts_of(char32_t c) {{
  if (c >= 0x110000) return 0;
  return kFactValues[(static_cast<uint32_t>(kFactBlocks[c >> kFactShift]) << kFactShift) +
                     (c & ((1u << kFactShift) - 1))];
}}

std::span<const LowerRun> lower_runs() {{
  return kLowerRuns;
}}

std::span<const FullLowerMapping> full_lower_mappings() {{
  return kFullLower;
}}

const FinalSigma kFinalSigma = {{0x{final_sigma[0]:04X}, 0x{final_sigma[1]:04X}}};

}}  // namespace qelvo::unicode::tables
// clang-format on
""")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed file instead of writing it")
    args = parser.parse_args()
    text = render()
    if args.check:
        with open(OUTPUT, encoding="utf-8") as f:
            committed = f.read()
        if committed != text:
            print(f"{OUTPUT} differs from what {SOURCE_PACKAGE} gives; "
                  "run tools/unicode_tables.py and commit the result", file=sys.stderr)
            return 1
        print(f"{os.path.relpath(OUTPUT, ROOT)} matches Unicode {UNICODE_VERSION}")
        return 0
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

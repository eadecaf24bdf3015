"""Builds src/support/url/idna_tables.cpp: what turning a domain name into
its ASCII form (UTS #46 processing, the web's "domain to ASCII") needs to know
of each code point. Run through tools/unicode_tables.py, which writes and
checks every generated table.

Sources, all Unicode 15.0.0:
  * Debian's package unicode-idna 15.0.0-1.1: idna/IdnaMappingTable.txt, the
    status and mapping of every code point. Its header must name this
    version. tools/idna_table_corrections.txt lays the later revisions'
    corrections over it.
  * Debian's package unicode-data 15.0.0-1 (tools/ucd_source.py): canonical
    decompositions and combining classes (UnicodeData.txt), NFC_QC and
    Full_Composition_Exclusion (DerivedNormalizationProps.txt, checked
    against CompositionExclusions.txt), Bidi_Class and Joining_Type
    (extracted/DerivedBidiClass.txt, extracted/DerivedJoiningType.txt),
    General_Category Mark.

Tables built:
  * records: the facts of each code point packed in 32 bits (status, bidi
    class, joining type, mark, decomposes, not NFC-stable, combining class),
    each distinct record kept once and found through a three-stage index;
  * mappings: runs of code points mapped to one code point at a fixed
    distance (every code point, or every second one), and code points mapped
    to several, which point into a shared pool of code points;
  * canonical decompositions (one or two code points each) and the primary
    composites, by their pair, for NFC. Hangul syllables are computed.

UseSTD3ASCIIRules is off on the web, so disallowed_STD3_valid is valid and
disallowed_STD3_mapped is mapped; the URL parser refuses the forbidden ASCII
characters itself. Deviations keep their code point (nontransitional
processing), so their transitional mappings are not stored.
"""
import os
import re
import sys

from ucd_source import (MAX, ROOT, SOURCE_PACKAGE, UNICODE_VERSION, code_range, data_fields,
                        hex_list, property_set, property_values, read_lines, two_stage)

OUTPUT = os.path.join(ROOT, "src", "support", "url", "idna_tables.cpp")
IDNA_TABLE = "idna/IdnaMappingTable.txt"
IDNA_PACKAGE = "Debian unicode-idna 15.0.0-1.1"
CORRECTIONS = os.path.join(ROOT, "tools", "idna_table_corrections.txt")

# The record layout; src/support/url/idna_tables.h declares the same, and the
# generated file checks that it does.
VALID, DEVIATION, IGNORED, MAPPED, DISALLOWED = range(5)
STATUSES = {
    "valid": VALID,
    "deviation": DEVIATION,
    "ignored": IGNORED,
    "mapped": MAPPED,
    "disallowed": DISALLOWED,
    "disallowed_STD3_valid": VALID,
    "disallowed_STD3_mapped": MAPPED,
}
BIDI_CLASSES = ["L", "R", "AL", "AN", "EN", "ES", "CS", "ET", "ON", "BN", "NSM"]  # 1.., 0 other
JOINING_TYPES = ["U", "L", "R", "D", "T", "C"]
BIDI_SHIFT, JOINING_SHIFT = 3, 7
MARK, DECOMPOSES, NOT_NFC_STABLE = 1 << 10, 1 << 11, 1 << 12
COMBINING_CLASS_SHIFT = 16
HANGUL_FIRST, HANGUL_LAST = 0xAC00, 0xD7A3

# Mapping runs: key = first | (count - 1) << 21 | stride 2 << 28 | pooled << 29.
RUN_COUNT_SHIFT, RUN_MAX_COUNT, RUN_STRIDE_TWO, RUN_POOLED = 21, 128, 1 << 28, 1 << 29
POOL_LENGTH_SHIFT = 16


def read_idna_table():
    """Status of every code point and the mapping of the mapped ones."""
    lines = read_lines(IDNA_TABLE, versioned=False)
    path = os.path.join("/usr/share/unicode", IDNA_TABLE)
    if lines[0].strip() != "# IdnaMappingTable.txt":
        sys.exit(f"{path}: first line is {lines[0]!r}, not the UTS #46 mapping table")
    version = next((line for line in lines[:20] if line.startswith("# Version: ")), None)
    if version is None or version.strip() != f"# Version: {UNICODE_VERSION}":
        sys.exit(f"{path}: version line is {version!r}, expected '# Version: {UNICODE_VERSION}'")
    status = [None] * MAX
    mapping = {}
    for fields in data_fields(lines):
        first, last = code_range(fields[0])
        if fields[1] not in STATUSES:
            sys.exit(f"{path}: unknown status {fields[1]!r}")
        value = STATUSES[fields[1]]
        for cp in range(first, last + 1):
            status[cp] = value
            if value == MAPPED:
                mapping[cp] = [int(x, 16) for x in fields[2].split()]
    missing = [cp for cp in range(MAX) if status[cp] is None]
    if missing:
        sys.exit(f"{path}: no status for U+{missing[0]:04X} and {len(missing) - 1} more")
    return status, mapping


def apply_corrections(status, mapping):
    with open(CORRECTIONS, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        text, _, comment = line.partition("#")
        if not text.strip():
            continue
        where = f"{CORRECTIONS}:{number}"
        if not re.search(r"UTS #46 revision \d+", comment):
            sys.exit(f"{where}: names no UTS #46 revision")
        fields = [field.strip() for field in text.split(";")]
        first, last = code_range(fields[0])
        if fields[1] not in ("valid", "ignored", "mapped", "disallowed"):
            sys.exit(f"{where}: status {fields[1]!r} is not one a correction may set")
        value = STATUSES[fields[1]]
        targets = [None] * (last - first + 1)
        if value == MAPPED:
            if ".." in fields[2]:
                target_first, target_last = code_range(fields[2])
                if target_last - target_first != last - first:
                    sys.exit(f"{where}: the ranges differ in length")
                targets = [[target_first + i] for i in range(last - first + 1)]
            else:
                targets = [[int(x, 16) for x in fields[2].split()]] * (last - first + 1)
        for cp, target in zip(range(first, last + 1), targets):
            if status[cp] == value and mapping.get(cp) == target:
                sys.exit(f"{where}: U+{cp:04X} is already so in the table; drop the correction")
            status[cp] = value
            mapping.pop(cp, None)
            if target is not None:
                mapping[cp] = target


def normalization_facts():
    """NFC_QC other than Yes, and Full_Composition_Exclusion."""
    not_stable = set()
    excluded = set()
    for fields in data_fields(read_lines("DerivedNormalizationProps.txt")):
        first, last = code_range(fields[0])
        if fields[1] == "NFC_QC" and fields[2] in ("N", "M"):
            not_stable.update(range(first, last + 1))
        elif fields[1] == "Full_Composition_Exclusion":
            excluded.update(range(first, last + 1))
    listed = set()
    for fields in data_fields(read_lines("CompositionExclusions.txt")):
        first, last = code_range(fields[0])
        listed.update(range(first, last + 1))
    if not not_stable or not listed or not listed <= excluded:
        sys.exit("DerivedNormalizationProps.txt and CompositionExclusions.txt disagree")
    return not_stable, excluded


def build_records(ucd, status):
    bidi = property_values("extracted/DerivedBidiClass.txt", "L")
    joining = property_values("extracted/DerivedJoiningType.txt", "U")
    not_stable, _ = normalization_facts()
    bidi_codes = {name: i + 1 for i, name in enumerate(BIDI_CLASSES)}
    joining_codes = {name: i for i, name in enumerate(JOINING_TYPES)}
    records = []
    for cp in range(MAX):
        record = status[cp] | bidi_codes.get(bidi[cp], 0) << BIDI_SHIFT
        record |= joining_codes[joining[cp]] << JOINING_SHIFT
        if ucd.category.get(cp, "Cn").startswith("M"):
            record |= MARK
        if cp in ucd.decomposition or HANGUL_FIRST <= cp <= HANGUL_LAST:
            record |= DECOMPOSES
        if cp in not_stable:
            record |= NOT_NFC_STABLE
        record |= ucd.combining_class.get(cp, 0) << COMBINING_CLASS_SHIFT
        records.append(record)
    return records


def smallest_three_stage(values):
    """values → (index of distinct value) in blocks of 1 << low, whose block
    numbers are again kept in blocks of 1 << middle, whose numbers a last
    index lists: the smallest such layout."""
    distinct = sorted(set(values))
    if len(distinct) > 256:
        sys.exit("more than 256 distinct IDNA records")
    number = {value: i for i, value in enumerate(distinct)}
    numbered = [number[value] for value in values]
    best = None
    for low in range(3, 9):
        blocks, leaves = two_stage(numbered, low)
        block_bytes = 1 if len(leaves) >> low <= 256 else 2
        for middle in range(2, 9):
            groups, middles = two_stage(blocks, middle)
            group_bytes = 1 if len(middles) >> middle <= 256 else 2
            size = len(groups) * group_bytes + len(middles) * block_bytes + len(leaves)
            if best is None or size < best[0]:
                best = (size, low, middle, groups, middles, leaves, group_bytes, block_bytes)
    return distinct, best


def mapping_runs(mapping):
    """([key, value] entries sorted by code point, pool of code points)."""
    pool = ""
    for target in sorted({tuple(m) for m in mapping.values() if len(m) > 1}, key=len,
                         reverse=True):
        text = "".join(chr(c) for c in target)
        if text not in pool:
            pool += text
    runs = []  # [first, count, stride, delta or None, pooled target]
    for cp in sorted(mapping):
        target = mapping[cp]
        if len(target) > 1:
            runs.append([cp, 1, 1, None, target])
            continue
        delta = target[0] - cp
        if runs and runs[-1][3] == delta and runs[-1][1] < RUN_MAX_COUNT:
            first, count, stride, _, _ = runs[-1]
            last = first + (count - 1) * stride
            if count == 1 and cp - last in (1, 2):
                runs[-1][1:3] = [2, cp - last]
                continue
            if count > 1 and cp - last == stride:
                runs[-1][1] += 1
                continue
        runs.append([cp, 1, 1, delta, None])
    entries = []
    for first, count, stride, delta, target in runs:
        key = first | (count - 1) << RUN_COUNT_SHIFT | (RUN_STRIDE_TWO if stride == 2 else 0)
        if target is None:
            entries.append((key, delta))
        else:
            offset = pool.index("".join(chr(c) for c in target))
            entries.append((key | RUN_POOLED, offset | len(target) << POOL_LENGTH_SHIFT))
    return entries, [ord(c) for c in pool], max(len(m) for m in mapping.values())


def normalization_tables(ucd):
    """Packed decompositions (code point | first << 21 | second << 42) sorted
    by code point, and the indexes of the primary composites among them,
    sorted by their pair."""
    _, excluded = normalization_facts()
    decomposed = sorted(ucd.decomposition)
    packed = []
    for cp in decomposed:
        parts = ucd.decomposition[cp]
        if len(parts) > 2:
            sys.exit(f"U+{cp:04X}: a canonical decomposition of {len(parts)} code points")
        second = parts[1] if len(parts) == 2 else 0
        packed.append(cp | parts[0] << 21 | second << 42)
    composites = [i for i, cp in enumerate(decomposed)
                  if len(ucd.decomposition[cp]) == 2 and cp not in excluded]
    composites.sort(key=lambda i: tuple(ucd.decomposition[decomposed[i]]))
    return packed, composites


def render(ucd):
    status, mapping = read_idna_table()
    apply_corrections(status, mapping)
    records = build_records(ucd, status)
    distinct, best = smallest_three_stage(records)
    size, low, middle, groups, middles, leaves, group_bytes, block_bytes = best
    entries, pool, longest = mapping_runs(mapping)
    decompositions, composites = normalization_tables(ucd)
    join_check = property_set("PropList.txt", "Join_Control")
    if join_check != {0x200C, 0x200D}:
        sys.exit("PropList.txt: the joiners are not U+200C and U+200D")

    def index_type(width):
        return "uint8_t" if width == 1 else "uint16_t"

    out = [f"""// Generated by tools/idna_tables.py (through tools/unicode_tables.py) from
// Unicode {UNICODE_VERSION}: the UTS #46 mapping table ({IDNA_PACKAGE}) with
// tools/idna_table_corrections.txt, and the Unicode Character Database
// ({SOURCE_PACKAGE}). Do not edit: change the generator or move to another
// Unicode version (docs/architecture.md).
// clang-format off
#include "support/url/idna_tables.h"

namespace qelvo::url::idna_tables {{

const char kUnicodeVersion[] = "{UNICODE_VERSION}";

static_assert(kBidiShift == {BIDI_SHIFT} && kJoiningShift == {JOINING_SHIFT} && kMark == 0x{MARK:X} &&
              kDecomposes == 0x{DECOMPOSES:X} && kNotNfcStable == 0x{NOT_NFC_STABLE:X} &&
              kCombiningClassShift == {COMBINING_CLASS_SHIFT});
static_assert(kRunCountShift == {RUN_COUNT_SHIFT} && kRunStrideTwo == 0x{RUN_STRIDE_TWO:X} &&
              kRunPooled == 0x{RUN_POOLED:X} && kPoolLengthShift == {POOL_LENGTH_SHIFT});
static_assert(kMaxMappingLength >= {longest});

namespace {{

// {len(distinct)} distinct records for {MAX} code points, in {len(leaves) >> low} blocks of
// {1 << low}, listed in {len(middles) >> middle} groups of {1 << middle} blocks ({size} bytes of index).
constexpr unsigned kBlockShift = {low};
constexpr unsigned kGroupShift = {middle};
constexpr uint32_t kRecords[{len(distinct)}] = {{
{hex_list(distinct, 8, 8)}
}};
constexpr {index_type(group_bytes)} kGroups[{len(groups)}] = {{
{hex_list(groups, 16, 2 * group_bytes)}
}};
constexpr {index_type(block_bytes)} kBlocks[{len(middles)}] = {{
{hex_list(middles, 16, 2 * block_bytes)}
}};
constexpr uint8_t kRecordNumbers[{len(leaves)}] = {{
{hex_list(leaves, 16, 2)}
}};

constexpr MappingRun kMappingRuns[{len(entries)}] = {{"""]
    for key, value in entries:
        out.append(f"    {{0x{key:08X}, {value}}},")
    out.append(f"""}};
constexpr char32_t kMappingPool[{len(pool)}] = {{
{hex_list(pool, 12, 4)}
}};

constexpr uint64_t kDecompositions[{len(decompositions)}] = {{
{hex_list(decompositions, 4, 16)}
}};
constexpr uint16_t kComposites[{len(composites)}] = {{
{hex_list(composites, 16, 4)}
}};

}}  // namespace

uint32_t record_of(char32_t c) {{
  if (c >= 0x110000) return static_cast<uint32_t>(Status::kDisallowed);
  const uint32_t block = kBlocks[(static_cast<uint32_t>(kGroups[c >> (kBlockShift + kGroupShift)])
                                  << kGroupShift) +
                                 ((c >> kBlockShift) & ((1u << kGroupShift) - 1))];
  return kRecords[kRecordNumbers[(block << kBlockShift) + (c & ((1u << kBlockShift) - 1))]];
}}

std::span<const MappingRun> mapping_runs() {{
  return kMappingRuns;
}}

std::span<const char32_t> mapping_pool() {{
  return kMappingPool;
}}

std::span<const uint64_t> decompositions() {{
  return kDecompositions;
}}

std::span<const uint16_t> composites() {{
  return kComposites;
}}

}}  // namespace qelvo::url::idna_tables
// clang-format on
""")
    return "\n".join(out)

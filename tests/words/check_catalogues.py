#!/usr/bin/env python3
"""The catalogue table test: every word that the sources mark (the template
the build extracted) is translated in each catalogue, none fuzzy, with every
{placeholder} of the English text kept, and msgfmt --check passes.

Usage: check_catalogues.py TOOLS_DIR MSGFMT TEMPLATE.pot CATALOGUE.po...
"""

import re
import subprocess
import sys

sys.path.insert(0, sys.argv[1])
from po_file import header_field, read  # noqa: E402

PLACEHOLDER = re.compile(r"\{[a-z_]+\}")


def faults(template, catalogue, msgfmt):
    found = []
    check = subprocess.run([msgfmt, "--check", "--output-file=/dev/null", catalogue],
                           capture_output=True, text=True)
    if check.returncode != 0:
        found.append(f"msgfmt --check: {check.stderr.strip()}")
    entries = read(catalogue)
    if header_field(entries, "Plural-Forms") is None:
        found.append("no Plural-Forms in the header")
    translated = {e.key: e for e in entries if e.msgid}
    for wanted in read(template):
        if not wanted.msgid:
            continue
        name = repr(wanted.msgid if wanted.context is None else f"{wanted.context}|{wanted.msgid}")
        entry = translated.get(wanted.key)
        if entry is None:
            found.append(f"{name}: missing")
            continue
        if "fuzzy" in entry.flags:
            found.append(f"{name}: fuzzy")
        if not entry.translations or not all(entry.translations):
            found.append(f"{name}: not translated")
        if (wanted.plural is None) != (entry.plural is None):
            found.append(f"{name}: plural in one and not the other")
        english = set(PLACEHOLDER.findall(wanted.msgid + (wanted.plural or "")))
        for form in entry.translations:
            if set(PLACEHOLDER.findall(form)) != english:
                found.append(f"{name}: placeholders {sorted(english)} but {form!r}")
    return found


def main(tools, msgfmt, template, catalogues):
    failed = False
    for catalogue in catalogues:
        for fault in faults(template, catalogue, msgfmt):
            print(f"{catalogue}: {fault}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]))

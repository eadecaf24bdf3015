"""Reads gettext catalogues (.po and .pot files) as far as the program's own
catalogues use them: contexts, plurals, flags, and C escapes in strings.

Shared by the Windows catalogue generator (catalogue_tables.py) and the
catalogue checks in tests/words.
"""

import re
from dataclasses import dataclass, field

_KEYWORD = re.compile(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+(".*")\s*$')
_FIELDS = {"msgctxt": "context", "msgid": "msgid", "msgid_plural": "plural"}
_ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r", "a": "\a"}


class PoError(Exception):
    pass


@dataclass
class Entry:
    context: str | None = None
    msgid: str = ""
    plural: str | None = None
    # One text without a plural, else one per plural form.
    translations: list = field(default_factory=list)
    flags: set = field(default_factory=set)
    obsolete: bool = False

    @property
    def key(self):
        """The key gettext looks a message up by."""
        return self.msgid if self.context is None else self.context + "\x04" + self.msgid


def _unquote(quoted, where):
    if len(quoted) < 2 or quoted[0] != '"' or quoted[-1] != '"':
        raise PoError(f"{where}: not a quoted string")
    text, body, i = [], quoted[1:-1], 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            if i + 1 >= len(body) or body[i + 1] not in _ESCAPES:
                raise PoError(f"{where}: unknown escape")
            text.append(_ESCAPES[body[i + 1]])
            i += 2
        else:
            text.append(c)
            i += 1
    return "".join(text)


def read(path):
    """The entries of the catalogue at `path`, the header (msgid "") first;
    obsolete ones (#~) left out."""
    entries = []
    entry, target = Entry(), None

    def next_entry():
        # An entry ends where the next one's comments or keywords begin
        # after its own translation.
        nonlocal entry, target
        if entry.translations:
            entries.append(entry)
            entry, target = Entry(), None

    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            where = f"{path}:{number}"
            line = line.strip()
            obsolete = line.startswith("#~")
            if obsolete:
                line = line[2:].strip()
            elif line.startswith("#"):
                next_entry()
                if line.startswith("#,"):
                    entry.flags.update(f.strip() for f in line[2:].split(","))
                continue
            if not line:
                continue
            match = _KEYWORD.match(line)
            if match:
                keyword, index, quoted = match.groups()
                if keyword in ("msgctxt", "msgid"):
                    next_entry()
                entry.obsolete = entry.obsolete or obsolete
                slot = int(index) if index is not None else 0
                text = _unquote(quoted, where)
                if keyword.startswith("msgstr"):
                    while len(entry.translations) <= slot:
                        entry.translations.append("")
                    entry.translations[slot] = text
                else:
                    setattr(entry, _FIELDS[keyword], text)
                target = (keyword, slot)
            elif line.startswith('"') and target is not None:
                text = _unquote(line, where)
                keyword, slot = target
                if keyword.startswith("msgstr"):
                    entry.translations[slot] += text
                else:
                    name = _FIELDS[keyword]
                    setattr(entry, name, getattr(entry, name) + text)
            else:
                raise PoError(f"{where}: not a catalogue line")
    if entry.translations:
        entries.append(entry)
    return [e for e in entries if not e.obsolete]


def header_field(entries, name):
    """A field of the catalogue's header (the entry with the empty msgid)."""
    for entry in entries:
        if entry.msgid == "" and entry.context is None and entry.translations:
            for line in entry.translations[0].split("\n"):
                if line.startswith(name + ":"):
                    return line[len(name) + 1 :].strip()
    return None

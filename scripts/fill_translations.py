#!/usr/bin/env python3
"""Fills the translations of a Qt Linguist .ts file from a TSV table.

    fill_translations.py FILE.ts TABLE.tsv [-o OUT.ts] [--overwrite] [--report-unused]

TABLE.tsv: a header line `source<TAB>translation<TAB>file[<TAB>note]`, then one
row per source text. Backslash escapes \\n, \\t and \\\\ stand for a line break,
a tab and a backslash; lines starting with `#` are comments. A numerus
translation may give several forms separated by `|||`; one form fills every
form of the message. `note` is only for a source text that needs different
translations in different places: the row then applies to the messages whose
context name, disambiguation comment or source file (a path suffix) equals it,
and a row of the same source without a note covers the rest.

Only the <translation> element of each message is rewritten; everything else
keeps lupdate's bytes and layout. Messages already translated are kept unless
--overwrite is given. Messages that stay unfinished are listed on stderr and
make the exit status 1 (2 for bad input).
"""

import argparse
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field

HEADER = ["source", "translation", "file"]
FORM_SEPARATOR = "|||"

CONTEXT_RE = re.compile(r"<context>(.*?)</context>", re.S)
NAME_RE = re.compile(r"<name>(.*?)</name>", re.S)
MESSAGE_RE = re.compile(r"<message\b[^>]*>.*?</message>", re.S)
TRANSLATION_RE = re.compile(r"<translation\b([^>]*?)(?:/>|>(.*?)</translation>)", re.S)
NUMERUSFORM_RE = re.compile(r"<numerusform\b([^>]*?)(?:/>|>(.*?)</numerusform>)", re.S)
TYPE_ATTR_RE = re.compile(r"""\s+type\s*=\s*(["'])(.*?)\1""")


class InputError(Exception):
    pass


@dataclass
class Row:
    source: str
    forms: list
    note: str
    line: int


@dataclass
class Message:
    context: str
    source: str
    comment: str
    files: list = field(default_factory=list)
    line: str = ""


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(nxt, "\\" + nxt))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def read_table(path):
    """Rows by source text; raises InputError on a malformed table."""
    rows = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    seen_header = False
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\r")
        if not line or line.startswith("#"):
            continue
        cells = line.split("\t")
        if not seen_header:
            if cells[:3] != HEADER:
                raise InputError(f"{path}:{number}: expected the header {' / '.join(HEADER)} [/ note]")
            seen_header = True
            continue
        if len(cells) < 2 or not cells[0] or not cells[1]:
            raise InputError(f"{path}:{number}: a row needs a source and a translation")
        source = unescape(cells[0])
        note = cells[3].strip() if len(cells) > 3 else ""
        forms = [unescape(form) for form in cells[1].split(FORM_SEPARATOR)]
        for earlier in rows.get(source, []):
            if earlier.note == note:
                raise InputError(f"{path}:{number}: {source!r} already has a row (line {earlier.line})"
                                 + (f" for {note!r}" if note else " without a note"))
        rows.setdefault(source, []).append(Row(source, forms, note, number))
    if not seen_header:
        raise InputError(f"{path}: no header line")
    return rows


def protect(text):
    """Text as lupdate writes it inside an element."""
    out = []
    for c in text:
        if c == "&":
            out.append("&amp;")
        elif c == "<":
            out.append("&lt;")
        elif c == ">":
            out.append("&gt;")
        elif c == '"':
            out.append("&quot;")
        elif c == "'":
            out.append("&apos;")
        elif ord(c) < 0x20 and c not in "\r\n\t":
            out.append(f'<byte value="x{ord(c):x}"/>')
        else:
            out.append(c)
    return "".join(out)


def element_text(element):
    """Text of an element with lupdate's <byte value="xNN"/> turned back into characters."""
    if element is None:
        return ""
    parts = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            value = child.get("value", "")
            parts.append(chr(int(value[1:], 16) if value.startswith("x") else int(value)))
        parts.append(child.tail or "")
    return "".join(parts)


def note_applies(note, message):
    if note in (message.context, message.comment):
        return True
    return any(f == note or f.endswith("/" + note) for f in message.files)


def pick_row(rows, message):
    candidates = rows.get(message.source, [])
    for row in candidates:
        if row.note and note_applies(row.note, message):
            return row
    for row in candidates:
        if not row.note:
            return row
    return None


def translation_type(attributes):
    match = TYPE_ATTR_RE.search(attributes)
    return match.group(2) if match else ""


def without_type(attributes):
    return TYPE_ATTR_RE.sub("", attributes)


def is_done(numerus, inner):
    if not numerus:
        return bool(inner)
    forms = [m.group(2) or "" for m in NUMERUSFORM_RE.finditer(inner or "")]
    return bool(forms) and all(forms)


def filled_translation(block, match, numerus, forms):
    """The new <translation> element, or None when the forms do not fit the message."""
    attributes = without_type(match.group(1))
    inner = match.group(2) or ""
    if not numerus:
        if len(forms) != 1:
            return None
        return f"<translation{attributes}>{protect(forms[0])}</translation>"
    existing = list(NUMERUSFORM_RE.finditer(inner))
    if existing:
        if len(forms) == 1:
            forms = forms * len(existing)
        if len(forms) != len(existing):
            return None
        pieces = []
        last = 0
        for form_match, form in zip(existing, forms):
            pieces.append(inner[last:form_match.start()])
            pieces.append(f"<numerusform{form_match.group(1)}>{protect(form)}</numerusform>")
            last = form_match.end()
        pieces.append(inner[last:])
        return f"<translation{attributes}>{''.join(pieces)}</translation>"
    # No forms yet: lay them out as lupdate does, one deeper than <translation>.
    line_start = block.rfind("\n", 0, match.start()) + 1
    indent = block[line_start:match.start()]
    indent = indent if indent.strip() == "" else ""
    lines = "".join(f"\n{indent}    <numerusform>{protect(form)}</numerusform>" for form in forms)
    return f"<translation{attributes}>{lines}\n{indent}</translation>"


def parse_message(block, context, place):
    """The message in `block`; `place` carries lupdate's current file and lines.

    lupdate names a location's file only when it differs from the one before,
    and gives lines relative ("+3") to the last line named in that file.
    """
    try:
        element = ET.fromstring(block)
    except ET.ParseError as error:
        raise InputError(f"message in context {context!r} is not well-formed XML: {error}")
    files = []
    first_line = ""
    for location in element.findall("location"):
        place["file"] = location.get("filename") or place["file"]
        line = location.get("line", "")
        if line[:1] in "+-" and line[1:].isdigit():
            line = str(place["lines"].get(place["file"], 0) + int(line))
        if line.isdigit():
            place["lines"][place["file"]] = int(line)
        if place["file"]:
            files.append(place["file"])
        first_line = first_line or line
    return element.get("numerus") == "yes", Message(
        context=context,
        source=element_text(element.find("source")),
        comment=element_text(element.find("comment")),
        files=files,
        line=first_line,
    )


def fill(ts_text, rows, overwrite=False):
    """(new text, messages left unfinished with a reason, rows used)."""
    out = []
    unfinished = []
    used = set()
    last = 0
    place = {"file": "", "lines": {}}
    for context_match in CONTEXT_RE.finditer(ts_text):
        body = context_match.group(1)
        name_match = NAME_RE.search(body)
        context = name_match.group(1).strip() if name_match else ""
        body_offset = context_match.start(1)
        for message_match in MESSAGE_RE.finditer(body):
            block = message_match.group(0)
            numerus, message = parse_message(block, context, place)
            translation = TRANSLATION_RE.search(block)
            if translation is None:
                raise InputError(f"{context}: message {message.source!r} has no <translation> element")
            kind = translation_type(translation.group(1))
            if kind in ("vanished", "obsolete"):
                continue
            done = kind != "unfinished" and is_done(numerus, translation.group(2))
            row = pick_row(rows, message)
            if row is not None:
                used.add((row.source, row.note))
            new_element = None
            if row is not None and (overwrite or not done):
                new_element = filled_translation(block, translation, numerus, row.forms)
                if new_element is None:
                    unfinished.append((message, f"the row at line {row.line} has {len(row.forms)} forms"))
                    continue
            elif not done:
                unfinished.append((message, "no row for this text"))
                continue
            if new_element is None:
                continue
            start = body_offset + message_match.start() + translation.start()
            end = body_offset + message_match.start() + translation.end()
            out.append(ts_text[last:start])
            out.append(new_element)
            last = end
    out.append(ts_text[last:])
    return "".join(out), unfinished, used


def write_atomically(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=".fill-", suffix=".ts")
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        if os.path.exists(path):
            os.chmod(temporary, os.stat(path).st_mode & 0o777)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv=None):
    parser = argparse.ArgumentParser(description="Fill a .ts file's translations from a TSV table.")
    parser.add_argument("ts", help="the .ts file, as lupdate writes it")
    parser.add_argument("table", help="source<TAB>translation<TAB>file[<TAB>note] rows")
    parser.add_argument("-o", "--output", help="write here instead of back into the .ts file")
    parser.add_argument("--overwrite", action="store_true", help="replace translations already finished too")
    parser.add_argument("--report-unused", action="store_true", help="list the table's rows no message used")
    args = parser.parse_args(argv)
    try:
        rows = read_table(args.table)
        with open(args.ts, encoding="utf-8", newline="") as f:
            text = f.read()
        new_text, unfinished, used = fill(text, rows, args.overwrite)
    except (InputError, OSError, UnicodeDecodeError) as error:
        print(f"fill_translations: {error}", file=sys.stderr)
        return 2
    if new_text != text or args.output:
        write_atomically(args.output or args.ts, new_text)
    for message, reason in unfinished:
        where = f"{message.files[0]}:{message.line}" if message.files else message.context
        print(f"unfinished: {where}: [{message.context}] {message.source!r} ({reason})", file=sys.stderr)
    if args.report_unused:
        for source, variants in rows.items():
            for row in variants:
                if (source, row.note) not in used:
                    print(f"unused row: {args.table}:{row.line}: {source!r}", file=sys.stderr)
    if unfinished:
        print(f"fill_translations: {len(unfinished)} message(s) left unfinished in {args.ts}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

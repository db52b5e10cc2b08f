"""The translation filler on a small lupdate-style file, and the tables it reads.

Run: python3 -m unittest discover -s i18n/tests
"""

import contextlib
import io
import os
import re
import shutil
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import fill_translations  # noqa: E402

SAMPLE_TS = os.path.join(HERE, "sample_fa.ts")
SAMPLE_TSV = os.path.join(HERE, "sample_fa.tsv")


def run_filler(*args):
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        status = fill_translations.main(list(args))
    return status, err.getvalue()


def messages(path):
    """(context, source) -> (type, translation text or list of forms)."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            forms = [f.text or "" for f in translation.findall("numerusform")]
            value = forms if message.get("numerus") == "yes" else (translation.text or "")
            found[(name, message.findtext("source"))] = (translation.get("type", ""), value)
    return found


class FillSample(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.ts = os.path.join(self.folder, "sample_fa.ts")
        shutil.copy(SAMPLE_TS, self.ts)

    def fill(self, *extra, table=SAMPLE_TSV):
        return run_filler(self.ts, table, *extra)

    def test_fills_plain_numerus_and_escaped_messages_by_context(self):
        status, _ = self.fill()
        got = messages(self.ts)
        self.assertEqual(got[("BuilderBody", "Custom")], ("", "دستی"))
        self.assertEqual(got[("SettingsPage", "Custom")], ("", "سفارشی"), "the note picks the file's row")
        self.assertEqual(got[("BuilderBody", "Generate & copy")], ("", "ساخت و کپی"))
        self.assertEqual(got[("mosswick::ConfigBuilder", "%n configs copied")], ("", ["%n کانفیگ کپی شد"]))
        self.assertEqual(got[("mosswick::ConfigBuilder", "Top %n IPs copied")], ("", ["%n آی‌پی برتر کپی شد"]),
                         "a self-closed numerus translation gets its form")
        self.assertEqual(got[("mosswick::ConfigBuilder", "Don't <panic>\nsecond line")],
                         ("", '"نترسید" & <آرام>\nخط دوم'))
        self.assertEqual(status, 1, "one message has no row")

    def test_rewrites_nothing_but_translation_elements(self):
        with open(self.ts, encoding="utf-8") as f:
            before = f.read()
        self.fill()
        with open(self.ts, encoding="utf-8") as f:
            after = f.read()
        strip = re.compile(r"<translation\b.*?(?:/>|</translation>)", re.S)
        self.assertEqual(strip.sub("T", after), strip.sub("T", before))
        self.assertTrue(after.startswith('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n'))
        self.assertIn("Don&apos;t &lt;panic&gt;", after, "sources keep lupdate's escapes")
        self.assertIn("<translation>&quot;نترسید&quot; &amp; &lt;آرام&gt;\nخط دوم</translation>", after)
        self.assertIn('        <translation>\n            <numerusform>%n آی‌پی برتر کپی شد</numerusform>\n'
                      '        </translation>', after)

    def test_unmatched_stays_unfinished_and_is_listed(self):
        status, err = self.fill()
        self.assertEqual(status, 1)
        self.assertEqual(messages(self.ts)[("SettingsPage", "A text nobody translated yet")], ("unfinished", ""))
        self.assertIn("SettingsPage.qml:33", err, "relative lines are resolved")
        self.assertIn("A text nobody translated yet", err)
        self.assertEqual(err.count("unfinished:"), 1, "vanished messages are not counted")

    def test_finished_translations_are_kept_unless_overwritten(self):
        key = ("SettingsPage", "Caps this app’s display refresh rate.")
        self.fill()
        self.assertEqual(messages(self.ts)[key], ("", "ترجمهٔ دستی بازبینی‌شده"))
        self.fill("--overwrite")
        self.assertEqual(messages(self.ts)[key], ("", "نرخ نوسازی را محدود می‌کند."))
        self.assertEqual(messages(self.ts)[("SettingsPage", "Gone from the sources")], ("vanished", "رفته"))

    def test_exit_zero_when_every_message_is_filled(self):
        table = os.path.join(self.folder, "all.tsv")
        with open(SAMPLE_TSV, encoding="utf-8") as f:
            text = f.read()
        with open(table, "w", encoding="utf-8") as f:
            f.write(text + "A text nobody translated yet\tمتنی که هنوز ترجمه نشده بود\tx.qml\n")
        status, err = self.fill(table=table)
        self.assertEqual((status, err), (0, ""))
        again = os.path.join(self.folder, "again.ts")
        status, _ = run_filler(self.ts, table, "-o", again)
        self.assertEqual(status, 0, "a filled file passes as it is")

    def test_numerus_form_count_must_fit(self):
        table = os.path.join(self.folder, "forms.tsv")
        with open(table, "w", encoding="utf-8") as f:
            f.write("source\ttranslation\tfile\n%n configs copied\t%n config copied|||%n configs copied|||x\tf\n")
        status, err = self.fill(table=table)
        self.assertEqual(status, 1)
        self.assertIn("has 3 forms", err)
        self.assertEqual(messages(self.ts)[("mosswick::ConfigBuilder", "%n configs copied")][0], "unfinished")

    def test_bad_tables_are_refused_without_touching_the_file(self):
        cases = {
            "no header": "Custom\tدستی\tf\n",
            "same source twice": "source\ttranslation\tfile\nCustom\tدستی\tf\nCustom\tسفارشی\tg\n",
            "empty translation": "source\ttranslation\tfile\nCustom\t\tf\n",
        }
        with open(self.ts, encoding="utf-8") as f:
            before = f.read()
        for name, text in cases.items():
            with self.subTest(name):
                table = os.path.join(self.folder, "bad.tsv")
                with open(table, "w", encoding="utf-8") as f:
                    f.write(text)
                status, err = self.fill(table=table)
                self.assertEqual(status, 2)
                self.assertIn("bad.tsv", err)
                with open(self.ts, encoding="utf-8") as f:
                    self.assertEqual(f.read(), before)


PLACEHOLDER = re.compile(r"%(?:n|L?\d+)")
KEEP_AS_IS = re.compile(r"Ctrl\+(?:Shift\+)?[A-Za-z]+|vless://|VLESS|UUID|SNI|CDN|TLS(?: 1\.[23])?|WebSocket|IPv4|MB/s"
                        r"|quorvel_scanner_prefs\.json|~/\.config/Mosswick/|/usr|/opt|my-app\.example\.com"
                        r"|\d+(?:\.\d+)+")


def table_rows(name):
    rows = []
    with open(os.path.join(ROOT, "i18n", name), encoding="utf-8") as f:
        for number, line in enumerate(f.read().split("\n")[1:], 2):
            if line and not line.startswith("#"):
                cells = line.split("\t")
                rows.append((number, fill_translations.unescape(cells[0]), cells[1], cells))
    return rows


class Tables(unittest.TestCase):
    """What a translation must keep from its source, and each script's own rules."""

    TABLES = ("fa.tsv", "zh_CN.tsv")

    def test_tables_load(self):
        for name in self.TABLES + ("en.tsv",):
            with self.subTest(name):
                self.assertTrue(fill_translations.read_table(os.path.join(ROOT, "i18n", name)))

    def test_both_tables_cover_the_same_texts(self):
        fa = {(src, cells[3] if len(cells) > 3 else "") for _, src, _, cells in table_rows("fa.tsv")}
        zh = {(src, cells[3] if len(cells) > 3 else "") for _, src, _, cells in table_rows("zh_CN.tsv")}
        self.assertEqual(fa ^ zh, set())

    def test_english_table_has_every_count_text(self):
        counted = {src for _, src, _, _ in table_rows("fa.tsv") if "%n" in src}
        self.assertEqual({src for _, src, _, _ in table_rows("en.tsv")}, counted)

    def test_placeholders_and_technical_tokens_survive(self):
        for name in self.TABLES:
            for number, source, translation, cells in table_rows(name):
                with self.subTest(f"{name}:{number}"):
                    self.assertGreaterEqual(len(cells), 3, "source, translation, file")
                    text = fill_translations.unescape(translation)
                    self.assertEqual(sorted(PLACEHOLDER.findall(text)), sorted(PLACEHOLDER.findall(source)))
                    for token in KEEP_AS_IS.findall(source):
                        self.assertIn(token, text)
                    if "\n" not in source:
                        self.assertNotIn("\n", text)

    def check_each(self, name, check):
        """Runs check on each translated text of a table, each in its own subtest."""
        for number, _, translation, _ in table_rows(name):
            with self.subTest(f"{name}:{number}"):
                check(fill_translations.unescape(translation))

    def test_persian_letters_and_digits(self):
        def check(text):
            self.assertNotRegex(text, "[\u064a\u0643]", "Arabic yeh or kaf instead of Persian ی / ک")
            self.assertNotRegex(text, "[\u0660-\u0669\u06f0-\u06f9]", "digits stay Latin")
            self.assertNotRegex(text, "(?:^|\\s)\u0646?\u0645\u06cc\\s|\\s(?:\u06cc|\u0647\u0627)(?:\\s|$)",
                                "a space where a zero-width non-joiner belongs (می‌ / ‌ها / ‌ی)")
            # A line opening with a Latin letter would be laid out left to right.
            if re.search("[\u0600-\u06ff]", text):
                for line in text.split("\n"):
                    self.assertNotRegex(line, "^[A-Za-z]", "a Persian line opens with a Latin word")
        self.check_each("fa.tsv", check)

    def test_chinese_punctuation(self):
        def check(text):
            self.assertNotRegex(text, "[\u4e00-\u9fff][,;:?!]", "full-width punctuation after Chinese")
            self.assertNotRegex(text, "[\u4e00-\u9fff]\\.(?:$|\\s)", "a Chinese sentence ends in 。")
            self.assertNotRegex(text, "[\u4e00-\u9fff][A-Za-z0-9%]|[A-Za-z0-9][\u4e00-\u9fff]",
                                "a space between Chinese and Latin or digits")
        self.check_each("zh_CN.tsv", check)


if __name__ == "__main__":
    unittest.main()

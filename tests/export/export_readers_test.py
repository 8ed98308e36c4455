#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Exports read back by real readers: the mbox by Python's mailbox and email
modules, the CSV by its csv module and by a spreadsheet program (gnumeric's
ssconvert, to .xlsx and back), the PDF by pdftotext, pdfinfo and qpdf (its
check and its outline).

The archive is written here byte by byte as its format defines it, not by the
program: the texts hold what the import never stores (capitals in a "From "
line, CR alone as a line end) so that every path of the formats is taken.

Usage: export_readers_test.py MAREVO_CLI   (run by CTest with TZ=Europe/Berlin)
"""
import csv
import datetime
import email
import hashlib
import json
import email.policy
import email.utils
import mailbox
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zoneinfo

CLI = None
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
EPOCH = datetime.datetime(1899, 12, 30)


def day_number(when):
    """The archive's time: days since 30 December 1899, local clock."""
    delta = when - EPOCH
    return delta.days + delta.seconds / 86400


def label(when):
    return f"{when.day:02d} {MONTHS[when.month - 1]} {when.year:04d} {when.hour:02d}:{when.minute:02d}"


def lp(text):
    return struct.pack("<H", len(text)) + text


def write_folder(work, stem, name, telexes):
    """Writes stem.Tx1 and stem.Tx2: telexes is a list of (bytes, datetime),
    record k holding telex k."""
    data = b""
    records = b""
    for text, when in telexes:
        start = len(data) + 1
        data += text + b"@@@"
        month = f"{when.year:04d} {MONTHS[when.month - 1]}".encode().ljust(8)[:8]
        records += struct.pack("<iid", start, len(text) + 3, day_number(when))
        records += month + label(when).encode().ljust(17)[:17]
    folder = struct.pack("<i", 0) + lp(stem.encode() + b".Tx2") + lp(name) + \
        lp(stem.encode() + b".Tx1") + lp(b"") * 5
    header = bytearray(127)
    header[0:6] = b"TlxIx0"
    struct.pack_into("<i", header, 9, len(telexes) - 1)
    struct.pack_into("<i", header, 17, 128)
    struct.pack_into("<i", header, 25, 128 + len(folder))
    with open(os.path.join(work, stem + ".Tx2"), "wb") as f:
        f.write(bytes(header) + folder + records)
    with open(os.path.join(work, stem + ".Tx1"), "wb") as f:
        f.write(data)


LONG_LINE = b"x" * 200
DEFAULT = [
    # CR LF lines, letters beyond ASCII in the first line, "From " lines.
    (b"zczc \xe9t\xe9 \x80uro\r\nFrom the master\r\n>From the agent\r\nregards\r\n",
     datetime.datetime(2026, 1, 15, 9, 43)),
    # LF lines, blank lines first, a tab.
    (b"\n   \n  noon report \t\nlat 12\tlong 40\n", datetime.datetime(2026, 7, 4, 18, 5, 30)),
    # Many lines and one longer than a printed line: several pages.
    (b"\r\n".join([b"line %03d of a long report" % k for k in range(150)] + [LONG_LINE]),
     datetime.datetime(2025, 12, 31, 23, 59, 59)),
    # Nothing but blanks: the subject is the caption.
    (b"  \r\n\r\n", datetime.datetime(2026, 3, 2, 12, 0)),
    # CR alone ends lines.
    (b"first\rsecond\r", datetime.datetime(2026, 1, 15, 9, 43)),
    # An empty telex.
    (b"", datetime.datetime(2026, 2, 1, 8, 0)),
    # In the hour the clocks skip (summer time begins at 02:00 on 29 March).
    (b"gap hour", datetime.datetime(2026, 3, 29, 2, 30)),
]
# What a telex from outside might hold to act where it lands: formulas for a
# spreadsheet, a PDF string's delimiters, a mail's header lines.
HOSTILE = [
    (b'=HYPERLINK("HTTP://EXAMPLE.INVALID/X","OPEN ME")\r\nregards',
     datetime.datetime(2026, 4, 1, 8, 0)),
    (b"=1+1", datetime.datetime(2026, 4, 2, 8, 0)),
    (b"-2+3 tons short", datetime.datetime(2026, 4, 3, 8, 0)),
    (b"+44 20 7946 0000 call", datetime.datetime(2026, 4, 4, 8, 0)),
    (b"@SUM(1,2)", datetime.datetime(2026, 4, 5, 8, 0)),
    (b"(open (and) close)) back\\slash \\) \xe9 =?utf-8?q?forged?=\r\n"
     b"Bcc: someone@example.invalid\r\n\r\nFrom someone\r\n",
     datetime.datetime(2026, 5, 6, 8, 0)),
]
SHIPS = [
    (b"ocean voyage one\r\nFrom: ships", datetime.datetime(2026, 5, 1, 10, 0)),
    (b"ocean voyage two", datetime.datetime(2026, 5, 2, 10, 0)),
]


def run(*arguments, expect=0):
    result = subprocess.run([CLI, "--work", WORK] + list(arguments), capture_output=True,
                            env=dict(os.environ, MAREVO_HOME=HOME))
    if result.returncode != expect:
        raise AssertionError(f"{arguments}: exit {result.returncode}\n{result.stderr.decode()}")
    return result.stdout


def listed(folder):
    """Record numbers as marevo-cli list prints them: the window's order."""
    return [int(line.split(b"\t")[0]) for line in run("list", folder).splitlines()]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_mbox(path):
    box = mailbox.mbox(path, create=False)
    try:
        return [box.get_bytes(key) for key in box.keys()]
    finally:
        box.close()


def export(folder, form, *scope):
    path = os.path.join(SCRATCH, f"{folder}-{form}-{len(os.listdir(SCRATCH))}")
    run("export", folder, f"--{form}", path, *scope)
    return path


def lines_of(text):
    """The lines of a stored text as every format takes them."""
    if not text:
        return [b""]
    parts = re.split(rb"\r\n|\n|\r", text)
    return parts[:-1] if parts[-1] == b"" else parts


def first_line(text):
    for line in lines_of(text):
        if line.strip(b" \t"):
            return line.strip(b" \t")
    return b""


def local(when):
    return when.replace(tzinfo=zoneinfo.ZoneInfo(os.environ.get("TZ", "UTC")))


def setUpModule():
    global SCRATCH, WORK, HOME
    SCRATCH = tempfile.mkdtemp(prefix=f"marevo-export-readers-{os.getpid()}-")
    WORK = os.path.join(SCRATCH, "work")
    HOME = os.path.join(SCRATCH, "home")
    os.makedirs(WORK)
    os.makedirs(HOME)
    write_folder(WORK, "Default", b" 'Default", DEFAULT)
    write_folder(WORK, "Hostile", b"Hostile", HOSTILE)
    write_folder(WORK, "Ships", b"Ships \xc4gypten", SHIPS)
    SCRATCH = os.path.join(SCRATCH, "out")
    os.makedirs(SCRATCH)
    # The search results as the extended search writes them.
    run("xsearch", "ocean", "--all")


def tearDownModule():
    shutil.rmtree(os.path.dirname(SCRATCH), ignore_errors=True)


def message_id(text, when):
    """The Message-ID of a telex: its time as stored and its text."""
    digest = hashlib.sha256(struct.pack("<d", day_number(when)) + text).hexdigest()
    return f"<{digest[:32]}@marevo>"


HEADERS = ["From", "To", "Date", "Subject", "Message-ID", "X-Marevo-Folder", "X-Marevo-Record",
           "MIME-Version", "Content-Type", "Content-Transfer-Encoding"]


class Mbox(unittest.TestCase):
    def test_each_telex_is_one_message_read_back_whole(self):
        for folder, name, telexes in [("1", "'Default", DEFAULT), ("Hostile", "Hostile", HOSTILE)]:
            order = listed(folder)
            self.assertEqual(len(order), len(telexes))
            messages = read_mbox(export(folder, "mbox"))
            self.assertEqual(len(messages), len(telexes))
            for raw, record in zip(messages, order):
                with self.subTest(folder=folder, record=record):
                    self.check_message(raw, name, record, *telexes[record])

    def check_message(self, raw, folder, record, text, when):
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        self.assertEqual(msg.defects, [])
        for name, value in msg.items():
            self.assertEqual(getattr(value, "defects", ()), (), name)
        # These and no others: a telex adds no header of its own.
        self.assertEqual(msg.keys(), HEADERS)
        self.assertEqual(msg["X-Marevo-Record"], str(record))
        self.assertEqual(msg["X-Marevo-Folder"], folder)
        self.assertEqual(msg["From"].addresses[0].display_name, "Marevo - " + folder)
        self.assertEqual(msg["To"].addresses[0].display_name, "Marevo archive")
        self.assertEqual(msg["To"].addresses[0].addr_spec, "marevo@localhost")
        self.assertEqual(msg["Message-ID"], message_id(text, when))
        self.assertEqual(msg.get_content_type(), "text/plain")
        self.assertEqual(msg.get_content_charset(), "windows-1252")
        # The same moment, in the archive's time zone (compared as
        # instants: Python never finds a time of a skipped hour equal).
        self.assertEqual(email.utils.parsedate_to_datetime(msg["Date"]).timestamp(),
                         local(when).timestamp())
        subject = first_line(text).decode("cp1252") or label(when)
        self.assertEqual(msg["Subject"], subject)
        # mboxrd: a reader takes one '>' from each quoted "From " line.
        body = raw.split(b"\n\n", 1)[1]
        body = re.sub(rb"(?m)^>(>*From )", rb"\1", body)
        self.assertEqual(body, b"".join(line + b"\n" for line in lines_of(text)))

    def test_from_lines_are_quoted_and_never_start_a_message(self):
        raw = read_bytes(export("1", "mbox"))
        self.assertIn(b"\n>From the master\n", raw)
        self.assertIn(b"\n>>From the agent\n", raw)
        self.assertEqual(raw.count(b"\nFrom "), len(DEFAULT) - 1)

    def test_a_telex_has_its_own_message_id_on_every_export(self):
        def ids(folder):
            return [email.message_from_bytes(raw, policy=email.policy.default)["Message-ID"]
                    for raw in read_mbox(export(folder, "mbox"))]
        first = ids("1")
        self.assertEqual(len(set(first)), len(DEFAULT))
        self.assertEqual(ids("1"), first)
        # From its own folder and from the search results alike.
        self.assertEqual(sorted(ids("0")), sorted(message_id(text, when) for text, when in SHIPS))
        self.assertEqual(sorted(ids("0")), sorted(ids("3")))

    def test_the_summer_and_the_winter_offsets(self):
        dates = {}
        for raw in read_mbox(export("1", "mbox", "--from", "2026-01-15", "--to", "2026-07-31")):
            msg = email.message_from_bytes(raw, policy=email.policy.default)
            dates[msg["X-Marevo-Record"]] = msg["Date"]
        if os.environ.get("TZ") == "Europe/Berlin":
            self.assertEqual(dates["0"], "Thu, 15 Jan 2026 09:43:00 +0100")
            self.assertEqual(dates["1"], "Sat, 04 Jul 2026 18:05:30 +0200")
            # 02:30 was never shown by the clock: 01:30 UTC is 03:30 summer time.
            self.assertEqual(dates["6"], "Sun, 29 Mar 2026 03:30:00 +0200")


class Csv(unittest.TestCase):
    def read(self, folder, *scope):
        path = export(folder, "csv", *scope)
        raw = read_bytes(path)
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        # RFC 4180: every record ends in CR LF (no field here holds a line break).
        self.assertEqual(raw.count(b"\r\n"), len(rows))
        self.assertEqual(raw.count(b"\n"), len(rows))
        self.assertEqual(rows[0], ["Folder", "Record", "Time", "Size", "First line"])
        return rows[1:]

    def test_one_row_per_telex_in_the_order_of_the_list(self):
        rows = self.read("1")
        self.assertEqual([int(row[1]) for row in rows], listed("1"))
        for row in rows:
            text, when = DEFAULT[int(row[1])]
            with self.subTest(record=row[1]):
                self.assertEqual(row[0], " 'Default")
                self.assertEqual(row[2], when.isoformat())
                self.assertEqual(int(row[3]), len(text))
                self.assertEqual(row[4], first_line(text).decode("cp1252").replace("\t", " "))

    def test_a_month_and_a_range_of_days(self):
        def records(*scope):
            return sorted(int(row[1]) for row in self.read("1", *scope))
        self.assertEqual(records("--month", "2026-01"), [0, 4])
        self.assertEqual(records("--month", "2025-12"), [2])
        self.assertEqual(records("--from", "2026-03-02", "--to", "2026-07-04"), [1, 3, 6])
        self.assertEqual(records("--to", "2025-12-31"), [2])
        # A month and a range together are a wrong use, and write nothing.
        path = os.path.join(SCRATCH, "both")
        run("export", "1", "--csv", path, "--month", "2026-03", "--from", "2026-03-03", expect=2)
        self.assertFalse(os.path.exists(path))

    def test_search_results_are_named_by_their_own_folder(self):
        rows = self.read("0")
        self.assertEqual([row[0] for row in rows], ["Ships \u00c4gypten"] * 2)
        self.assertEqual([row[4] for row in rows], ["ocean voyage two", "ocean voyage one"])
        self.assertEqual([int(row[3]) for row in rows], [len(SHIPS[1][0]), len(SHIPS[0][0])])
        raw = read_mbox(export("0", "mbox"))[0]
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        self.assertEqual(msg["X-Marevo-Folder"], "Ships \u00c4gypten")
        self.assertEqual(msg["From"].addresses[0].display_name, "Marevo - Ships \u00c4gypten")
        self.assertEqual(msg.defects, [])


def starts_formula(line):
    return line[:1] in ("=", "+", "-", "@", "\t", "\r")


@unittest.skipUnless(shutil.which("ssconvert"), "ssconvert (gnumeric) is not installed")
class Spreadsheet(unittest.TestCase):
    """A telex's first line in a spreadsheet stays words, never a formula."""

    def ssconvert(self, source, target):
        subprocess.run(["ssconvert", source, target], capture_output=True, check=True,
                       env=dict(os.environ, HOME=SCRATCH))

    def test_no_cell_becomes_a_formula_and_every_word_stays(self):
        path = export("Hostile", "csv") + ".csv"
        os.rename(path[:-4], path)
        order = listed("Hostile")
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))[1:]
        lines = [first_line(HOSTILE[record][0]).decode("cp1252") for record in order]
        # Written after an apostrophe where a formula would begin; else as it is.
        self.assertEqual([row[4] for row in rows],
                         ["'" + line if starts_formula(line) else line for line in lines])
        book = path[:-4] + ".xlsx"
        self.ssconvert(path, book)
        with zipfile.ZipFile(book) as xlsx:
            sheets = [name for name in xlsx.namelist() if name.startswith("xl/worksheets/")]
            self.assertTrue(sheets)
            for name in sheets:
                self.assertIsNone(re.search(rb"<f[ >]", xlsx.read(name)), name)
        back = path[:-4] + "-back.csv"
        self.ssconvert(book, back)
        with open(back, newline="", encoding="utf-8") as f:
            cells = [row[4] for row in list(csv.reader(f))[1:]]
        self.assertEqual(cells, lines)


@unittest.skipUnless(shutil.which("pdftotext"), "pdftotext (poppler-utils) is not installed")
class Pdf(unittest.TestCase):
    PER_PAGE = 62  # text lines under a page's heading and empty line

    def pages(self, path):
        text = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", path, "-"], capture_output=True,
                              check=True).stdout.decode("utf-8")
        return [[" ".join(line.split()) for line in page.splitlines() if line.strip()]
                for page in text.split("\f")[:-1]]

    @unittest.skipUnless(shutil.which("qpdf"), "qpdf is not installed")
    def test_qpdf_finds_the_file_sound(self):
        result = subprocess.run(["qpdf", "--check", export("1", "pdf")], capture_output=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_every_telex_under_its_heading_from_the_page_the_contents_give(self):
        pages = self.pages(export("1", "pdf"))
        order = listed("1")
        # The contents: one page here, the column titles, then one line per telex.
        self.assertEqual(pages[0][0], "Contents Page:1")
        self.assertEqual(pages[0][1], "Created File Message Page")
        entries = pages[0][2:]
        self.assertEqual(len(entries), len(order))
        first_pages = []
        for entry, record in zip(entries, order):
            fields = entry.split(" ")
            self.assertEqual(" ".join(fields[:4]), label(DEFAULT[record][1]))
            self.assertEqual(fields[4:6], ["'Default", str(record)])
            first_pages.append(int(fields[6]))
        first_pages.append(len(pages) + 1)
        for k, record in enumerate(order):
            text, when = DEFAULT[record]
            heading = f"File: 'Default, Message: {record}, Created: {label(when)} Page:"
            printed = []
            for number in range(first_pages[k], first_pages[k + 1]):
                page = pages[number - 1]
                self.assertEqual(page[0], heading + str(number))
                printed += page[1:]
            wrapped = []
            for line in lines_of(text):
                line = line.expandtabs(8).decode("cp1252")
                wrapped += [line[i:i + 79] for i in range(0, max(len(line), 1), 79)]
            expected = [" ".join(line.split()) for line in wrapped if line.strip()]
            with self.subTest(record=record):
                self.assertEqual(printed, expected)
                lines = len(wrapped)
                self.assertEqual(first_pages[k + 1] - first_pages[k],
                                 max(1, -(-lines // self.PER_PAGE)))

    def contents(self, pages):
        """The first page of each telex, as the contents pages list them."""
        return [int(entry.split(" ")[-1]) for page in pages if page[0].startswith("Contents")
                for entry in page[2:]]

    @unittest.skipUnless(shutil.which("pdfinfo"), "pdfinfo (poppler-utils) is not installed")
    def test_properties_name_the_folder_and_the_days(self):
        def info(path):
            text = subprocess.run(["pdfinfo", "-enc", "UTF-8", path], capture_output=True,
                                  check=True).stdout.decode("utf-8")
            return dict(line.split(":", 1) for line in text.splitlines())
        properties = info(export("1", "pdf"))
        self.assertEqual(properties["Title"].strip(), "Telexes of 'Default")
        self.assertEqual(properties["Subject"].strip(), "'Default, 31 Dec 2025 to 04 Jul 2026")
        self.assertRegex(properties["Creator"].strip(), r"^Marevo \d")
        properties = info(export("0", "pdf"))
        self.assertEqual(properties["Title"].strip(), "Telexes of Ships \u00c4gypten")
        self.assertEqual(properties["Subject"].strip(),
                         "Ships \u00c4gypten, 01 May 2026 to 02 May 2026")

    @unittest.skipUnless(shutil.which("qpdf"), "qpdf is not installed")
    def test_the_outline_leads_to_every_telex_under_its_month(self):
        for folder, telexes in [("1", DEFAULT), ("Hostile", HOSTILE)]:
            path = export(folder, "pdf")
            check = subprocess.run(["qpdf", "--check", path], capture_output=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
            outline = json.loads(subprocess.run(
                ["qpdf", "--json", "--json-key=outlines", path], capture_output=True,
                check=True).stdout)["outlines"]
            order = listed(folder)
            first_pages = self.contents(self.pages(path))
            expected = []
            for record, page in zip(order, first_pages):
                text, when = telexes[record]
                month = f"{when.year:04d} {MONTHS[when.month - 1]}"
                line = " ".join(first_line(text).decode("cp1252").split("\t"))[:60]
                entry = {"title": label(when) + ("  " + line if line else ""), "page": page}
                if not expected or expected[-1]["title"] != month:
                    expected.append({"title": month, "page": page, "kids": []})
                expected[-1]["kids"].append(entry)
            found = [{"title": month["title"], "page": month["destpageposfrom1"],
                      "kids": [{"title": kid["title"], "page": kid["destpageposfrom1"]}
                               for kid in month["kids"]]} for month in outline]
            self.assertEqual(found, expected)
            self.assertFalse(any(month["open"] for month in outline))

    def test_a_telexs_parentheses_and_backslashes_stay_in_their_line(self):
        pages = self.pages(export("Hostile", "pdf"))
        text = HOSTILE[-1][0]
        page = pages[self.contents(pages)[listed("Hostile").index(len(HOSTILE) - 1)] - 1]
        self.assertEqual(page[1:], [" ".join(line.decode("cp1252").split())
                                    for line in lines_of(text) if line.strip()])

    def test_search_results_under_their_own_folder(self):
        pages = self.pages(export("0", "pdf"))
        # The newest result first; its record is its number among the results.
        self.assertEqual(pages[1][0], f"File: Ships \u00c4gypten, Message: {listed('0')[0]}, "
                         f"Created: {label(SHIPS[1][1])} Page:2")
        self.assertEqual(pages[1][1:], ["ocean voyage two"])


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

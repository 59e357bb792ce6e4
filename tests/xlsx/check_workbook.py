#!/usr/bin/python3
"""Checks workbooks Kestrova wrote against the CSV files of the same rows, with readers that know
nothing of Kestrova.

  check_workbook.py [--calc SOFFICE] WORKBOOK EXPECTED [WORKBOOK EXPECTED ...]

EXPECTED is what the workbook's cells must read: a CSV file in UTF-8 with every field quoted (the
site's own text, which Kestrova's CSV file holds in CP932 where CP932 can), or another workbook
whose first sheet's cells it must equal (a resumed run's and an uninterrupted run's, say). Every
workbook must hold one worksheet with the same rows: each non-empty field a text cell of exactly the field's text (an
empty field an empty cell), the header row bold and frozen with an autofilter over all rows, the
data cells formatted as text, and the last column's texts links to themselves (a HYPERLINK
formula quoting the text twice). That is read with openpyxl (Debian's python3-openpyxl). With --calc, LibreOffice Calc opens every workbook as well
(one headless start for all of them) and saves it as CSV with the cells' stored contents: each
field must come back equal (a cell read as a number, a date, a time or a formula would not).
"""
import argparse
import csv
import os
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.utils.escape import unescape


def read_expected(path):
    if path.endswith(".xlsx"):
        sheet = openpyxl.load_workbook(path).worksheets[0]
        rows = []
        for row in sheet.iter_rows():
            rows.append(["" if cell.value is None else stored_text(cell) for cell in row])
        return rows
    with open(path, "rb") as file:
        text = file.read().decode("utf-8")
    # Every line ends in CR LF; no field holds a line break (splitlines would also cut at U+2028).
    lines = text.split("\r\n")
    return list(csv.reader(lines[:-1] if lines and lines[-1] == "" else lines))


def stored_text(cell):
    """A cell's text as Kestrova wrote it: a link's shown text, escapes decoded."""
    value = cell.value
    if cell.data_type == "f" and value.startswith('=HYPERLINK("'):
        quoted = value[len('=HYPERLINK("'):value.index('","')]
        return quoted.replace('""', '"')
    return unescape(value) if isinstance(value, str) else str(value)


def column_letter(index):
    return openpyxl.utils.get_column_letter(index)


def check_with_openpyxl(workbook_path, expected):
    if not expected:
        return ["the expected CSV file is empty"]
    problems = []
    book = openpyxl.load_workbook(workbook_path)
    if len(book.worksheets) != 1:
        problems.append(f"{len(book.worksheets)} worksheets, expected 1")
    sheet = book.worksheets[0]
    width = len(expected[0])
    if sheet.max_row != len(expected):
        problems.append(f"{sheet.max_row} rows, expected {len(expected)}")
    if sheet.max_column > width:
        problems.append(f"{sheet.max_column} columns, expected {width}")
    if sheet.freeze_panes != "A2":
        problems.append(f"frozen at {sheet.freeze_panes}, expected A2")
    wanted_filter = f"A1:{column_letter(width)}{len(expected)}"
    if sheet.auto_filter.ref != wanted_filter:
        problems.append(f"autofilter {sheet.auto_filter.ref}, expected {wanted_filter}")
    for row_number, fields in enumerate(expected, start=1):
        for column, text in enumerate(fields, start=1):
            cell = sheet.cell(row=row_number, column=column)
            where = f"{cell.coordinate}"
            if text == "":
                if cell.value is not None:
                    problems.append(f"{where}: {cell.value!r}, expected an empty cell")
                continue
            if row_number > 1 and cell.number_format != "@":
                problems.append(f"{where}: number format {cell.number_format!r}, expected @")
            if row_number > 1 and column == width:
                quoted = text.replace('"', '""')
                link = f'=HYPERLINK("{quoted}","{quoted}")'
                if cell.data_type != "f" or cell.value != link:
                    problems.append(f"{where}: {cell.data_type} {cell.value!r}, expected {link!r}")
                continue
            # openpyxl leaves the file format's _xHHHH_ escapes in inline strings as they stand
            # (it decodes them only in shared strings); Excel and Calc decode both.
            value = unescape(cell.value) if isinstance(cell.value, str) else cell.value
            if cell.data_type != "s" or value != text:
                problems.append(f"{where}: {cell.data_type} {value!r}, expected text {text!r}")
            if row_number == 1 and not cell.font.b:
                problems.append(f"{where}: the header is not bold")
    return problems


def csv_fields(line):
    """The fields of one CSV line as Calc writes it (quotes doubled inside quoted fields)."""
    fields = []
    i = 0
    while True:
        if i < len(line) and line[i] == '"':
            text = []
            i += 1
            while i < len(line):
                if line[i] == '"':
                    if i + 1 < len(line) and line[i + 1] == '"':
                        text.append('"')
                        i += 2
                        continue
                    i += 1
                    break
                text.append(line[i])
                i += 1
            fields.append("".join(text))
        else:
            end = line.find(",", i)
            end = len(line) if end < 0 else end
            fields.append(line[i:end])
            i = end
        if i >= len(line):
            return fields
        i += 1  # the comma


def check_with_calc(soffice, pairs):
    problems = []
    with tempfile.TemporaryDirectory(prefix="kestrova-calc-") as work:
        # Every workbook under a name of its own, converted by one start of Calc.
        sources = []
        for number, (workbook, _) in enumerate(pairs):
            source = os.path.join(work, f"book{number}.xlsx")
            with open(workbook, "rb") as src, open(source, "wb") as dst:
                dst.write(src.read())
            sources.append(source)
        profile = "file://" + os.path.join(work, "profile")
        # Comma, double quote, UTF-8 (76), from line 1; on saving: every text cell quoted, contents
        # as stored rather than as shown, formulas as their results.
        filter_options = "44,34,76,1,,0,true,false,false,false"
        command = [soffice, f"-env:UserInstallation={profile}", "--headless", "--norestore",
                   "--convert-to", f"csv:Text - txt - csv (StarCalc):{filter_options}",
                   "--outdir", os.path.join(work, "csv")] + sources
        subprocess.run(command, check=True, timeout=180, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        for number, (workbook, expected) in enumerate(pairs):
            converted = os.path.join(work, "csv", f"book{number}.csv")
            if not os.path.exists(converted):
                problems.append(f"{workbook}: Calc wrote no CSV")
                continue
            with open(converted, encoding="utf-8", newline="") as file:
                lines = file.read().splitlines()
            if len(lines) != len(expected):
                problems.append(f"{workbook}: Calc shows {len(lines)} rows, "
                                f"expected {len(expected)}")
            for row_number, (line, fields) in enumerate(zip(lines, expected), start=1):
                shown = csv_fields(line)
                for column, text in enumerate(fields, start=1):
                    value = shown[column - 1] if column <= len(shown) else ""
                    if value != text:
                        problems.append(f"{workbook} {column_letter(column)}{row_number}: Calc "
                                        f"shows {value!r}, expected {text!r}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--calc", metavar="SOFFICE", help="also check with LibreOffice Calc")
    parser.add_argument("files", nargs="+", metavar="WORKBOOK EXPECTED_CSV")
    options = parser.parse_args()
    if len(options.files) % 2:
        parser.error("give each workbook with its expected CSV file")
    pairs = [(options.files[i], read_expected(options.files[i + 1]))
             for i in range(0, len(options.files), 2)]
    problems = []
    for workbook, expected in pairs:
        problems += [f"{workbook} {p}" for p in check_with_openpyxl(workbook, expected)]
    if options.calc:
        problems += check_with_calc(options.calc, pairs)
    for problem in problems[:50]:
        print(problem)
    if len(problems) > 50:
        print(f"... and {len(problems) - 50} more")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

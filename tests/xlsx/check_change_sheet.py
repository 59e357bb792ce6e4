#!/usr/bin/python3
"""Checks the sheet 前回との違い of a workbook Kestrova wrote against the companion CSV file of the
same report, with readers that know nothing of Kestrova.

  check_change_sheet.py [--calc SOFFICE] WORKBOOK EXPECTED_REPORT_CSV

EXPECTED_REPORT_CSV is CP932, every field quoted: the header 区分, the 17 column names, 変更した項目,
then one line per report row. The workbook keeps the site's own characters where the CSV file has
"?": a cell matches its field when it is the same text or becomes it in CP932. The workbook's last sheet must be named 前回との違い and hold the
summary line in A1, the header (bold) in row 2, frozen below it with a filter over the table, and
the rows from row 3, every cell text; each cell of a column named in 変更した項目 filled and with a
note starting "前回: ", no other cell with a note. Read with openpyxl; with --calc, LibreOffice
Calc opens the workbook as well and saves that sheet as CSV: every field must come back equal.
"""
import argparse
import csv
import os
import re
import subprocess
import sys
import tempfile

import openpyxl

SHEET = "前回との違い"
SUMMARY = re.compile(r"^前回（\d{4}-\d\d-\d\d \d\d:\d\d の取得）と比べて "
                     r"新規 (\d+)件・削除 (\d+)件・変更 (\d+)件・更新日のみ (\d+)件$")
KINDS = ["新規", "削除", "変更", "更新日のみ"]
FILL = "FFFFEB9C"


def same(cell, field):
    return cell == field or cell.encode("cp932", errors="replace").decode("cp932") == field


def read_expected(path):
    with open(path, "rb") as file:
        return list(csv.reader(file.read().decode("cp932").splitlines()))


def check_summary(summary, expected):
    match = SUMMARY.match(summary or "")
    if not match:
        return [f"A1: {summary!r} is not the summary line"]
    counts = [sum(1 for row in expected[1:] if row[0] == kind) for kind in KINDS]
    shown = [int(n) for n in match.groups()]
    return [] if shown == counts else [f"A1: counts {shown}, expected {counts}"]


def check_with_openpyxl(path, expected):
    book = openpyxl.load_workbook(path)
    if book.sheetnames[-1] != SHEET:
        return [f"sheets {book.sheetnames}, the last one should be {SHEET}"]
    sheet = book[SHEET]
    problems = check_summary(sheet["A1"].value, expected)
    width = len(expected[0])
    last = len(expected) + 1
    if sheet.freeze_panes != "A3":
        problems.append(f"frozen at {sheet.freeze_panes}, expected A3")
    wanted_filter = f"A2:{openpyxl.utils.get_column_letter(width)}{last}"
    if sheet.auto_filter.ref != wanted_filter:
        problems.append(f"filter {sheet.auto_filter.ref}, expected {wanted_filter}")
    if sheet.max_row != last:
        problems.append(f"{sheet.max_row} rows, expected {last}")
    header = expected[0]
    for offset, fields in enumerate(expected):
        row = offset + 2
        changed = set(fields[-1].split("、")) if offset > 0 and fields[-1] else set()
        for column, text in enumerate(fields, start=1):
            cell = sheet.cell(row=row, column=column)
            value = "" if cell.value is None else cell.value
            if not same(value, text) or (text and cell.data_type != "s"):
                problems.append(f"{cell.coordinate}: {cell.data_type} {value!r}, expected {text!r}")
            if offset == 0 and not cell.font.b:
                problems.append(f"{cell.coordinate}: the header is not bold")
            marked = header[column - 1] in changed and 1 < column < width
            note = cell.comment.text if cell.comment else None
            if marked and (not note or not note.startswith("前回: ")):
                problems.append(f"{cell.coordinate}: changed, but its note is {note!r}")
            if marked and cell.fill.fgColor.rgb != FILL:
                problems.append(f"{cell.coordinate}: changed, but filled {cell.fill.fgColor.rgb}")
            if not marked and note:
                problems.append(f"{cell.coordinate}: unchanged, but has the note {note!r}")
    return problems


def check_with_calc(soffice, path, expected):
    book = openpyxl.load_workbook(path, read_only=True)
    sheet_number = book.sheetnames.index(SHEET) + 1
    with tempfile.TemporaryDirectory(prefix="kestrova-calc-") as work:
        source = os.path.join(work, "book.xlsx")
        with open(path, "rb") as src, open(source, "wb") as dst:
            dst.write(src.read())
        profile = "file://" + os.path.join(work, "profile")
        # As check_workbook.py, and the 12th token picks the sheet.
        options = f"44,34,76,1,,0,true,false,false,false,false,{sheet_number}"
        subprocess.run([soffice, f"-env:UserInstallation={profile}", "--headless", "--norestore",
                        "--convert-to", f"csv:Text - txt - csv (StarCalc):{options}",
                        "--outdir", os.path.join(work, "csv"), source],
                       check=True, timeout=180, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        names = os.listdir(os.path.join(work, "csv"))
        if len(names) != 1:
            return [f"Calc wrote {names}"]
        with open(os.path.join(work, "csv", names[0]), encoding="utf-8", newline="") as file:
            rows = list(csv.reader(file.read().splitlines()))
    problems = check_summary(rows[0][0] if rows and rows[0] else "", expected)
    shown = [row + [""] * (len(expected[0]) - len(row)) for row in rows[1:]]
    if len(shown) != len(expected) or not all(
            len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
            for a, b in zip(shown, expected)):
        problems.append(f"Calc shows {shown!r}, expected {expected!r}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--calc", metavar="SOFFICE")
    parser.add_argument("workbook")
    parser.add_argument("expected")
    options = parser.parse_args()
    expected = read_expected(options.expected)
    problems = check_with_openpyxl(options.workbook, expected)
    if options.calc and not problems:
        problems += check_with_calc(options.calc, options.workbook, expected)
    for problem in problems[:50]:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

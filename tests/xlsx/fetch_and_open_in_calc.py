#!/usr/bin/python3
"""kestrova-fetch harvests the simulated site into a CSV file and a workbook; the CSV file must be
byte for byte what the site's model says, and the workbook must open in LibreOffice Calc (and in
openpyxl) with every cell the site's own text, the spreadsheet traps and the characters CP932
lacks of 北海道 × 代理店 included.

  fetch_and_open_in_calc.py --fetch BIN --site BIN --expected BIN --soffice BIN
                            --ooxml-validate BIN

The workbook must also pass Microsoft's Open XML SDK validator (ooxml-validate) as Excel 2007 and
as Microsoft 365 read the format.

Exits 77 (skipped) when LibreOffice is not installed.
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.05)
    raise RuntimeError(f"the simulated site did not listen on port {port}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--fetch", "--site", "--expected", "--soffice", "--ooxml-validate"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    soffice = shutil.which(options.soffice)
    if soffice is None:
        print(f"skipped: {options.soffice} not found (Debian's libreoffice-calc-nogui)")
        return 77

    port = free_port()
    host = f"127.0.0.1:{port}"
    site = subprocess.Popen([options.site, "--port", str(port)], stdout=subprocess.DEVNULL)
    try:
        wait_for_port(port)
        with tempfile.TemporaryDirectory(prefix="kestrova-xlsx-") as work:
            outputs = {}
            for name in ("一覧.csv", "一覧.xlsx"):
                path = os.path.join(work, name)
                subprocess.run([options.fetch, "--area", "1,2", "--category", "1", "--output",
                                path, "--host", host, "--delay-ms", "0", "--quiet"],
                               check=True, timeout=120)
                outputs[name] = path
            expected = subprocess.run([options.expected, host, "0,1", "0"], check=True,
                                      capture_output=True, timeout=60).stdout
            with open(outputs["一覧.csv"], "rb") as file:
                if file.read() != expected:
                    print("the CSV file is not the site's rows byte for byte")
                    return 1
            cells = os.path.join(work, "cells.csv")
            with open(cells, "wb") as file:
                file.write(subprocess.run([options.expected, "--cells", host, "0,1", "0"],
                                          check=True, capture_output=True, timeout=60).stdout)
            leftovers = sorted(set(os.listdir(work)) - {"一覧.csv", "一覧.xlsx", "cells.csv"})
            if leftovers:
                print(f"left beside the files: {leftovers}")
                return 1
            for version in ("Office2007", "Microsoft365"):
                report = subprocess.run([options.ooxml_validate, "--ov", version,
                                         outputs["一覧.xlsx"]], capture_output=True, text=True,
                                        timeout=120)
                if report.returncode != 0 or "Found 0 errors" not in report.stdout:
                    print(f"the Open XML validator ({version}): {report.stdout}{report.stderr}")
                    return 1
            return subprocess.run([sys.executable, os.path.join(HERE, "check_workbook.py"),
                                   "--calc", soffice, outputs["一覧.xlsx"], cells],
                                  timeout=300).returncode
    finally:
        site.terminate()
        site.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())

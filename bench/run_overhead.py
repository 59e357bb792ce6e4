#!/usr/bin/env python3
"""End-to-end run timer for kestrova-fetch against the simulated site (kestrova-demo-site).

Measures, on loopback:
  - the overhead per spot beyond the pause after each spot page (a run of about --spots spots
    with the real --delay-ms pause): (wall time - spots x pause) / spots;
  - the peak resident memory of kestrova-fetch for runs of about 50 and 500 spots with no pause;
  - the same for the whole site (every prefecture and category) into a CSV file and into a
    workbook.

Use the Release build (tools/bench builds it in build/release):
  bench/run_overhead.py [--build build/release] [--spots 200] [--delay-ms 500]
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_fetch(fetch, host, prefectures, output, delay_ms, categories="01"):
    """Runs kestrova-fetch for `categories` over `prefectures` ("all" or a list); returns
    (exit, wall s, peak RSS KiB)."""
    areas = prefectures if isinstance(prefectures, str) else ",".join(map(str, prefectures))
    args = [fetch, "--area", areas, "--category", categories,
            "--output", output, "--host", host, "--delay-ms", str(delay_ms), "--quiet"]
    start = time.monotonic()
    proc = subprocess.Popen(args)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return proc.returncode, wall, usage.ru_maxrss


def rows(path):
    with open(path, "rb") as f:
        return f.read().count(b"\r\n") - 1


def prefectures_for(spots, per_prefecture):
    """The first prefectures whose searches together list at least `spots` spots."""
    chosen, total = [], 0
    for prefecture in range(1, 48):
        if total >= spots:
            break
        chosen.append(prefecture)
        total += per_prefecture[prefecture]
    return chosen, total


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--spots", type=int, default=200)
    parser.add_argument("--delay-ms", type=int, default=500)
    options = parser.parse_args()
    fetch = os.path.join(options.build, "cli", "kestrova-fetch")
    site_program = os.path.join(options.build, "testsite", "kestrova-demo-site")
    for program in (fetch, site_program):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} is missing: build it first (tools/bench)")

    port = free_port()
    host = f"127.0.0.1:{port}"
    # Every hit on one results page: the figures are the entry pages' own, as they always were
    # (a later results page takes a request's place in the pace: fetch_pace_figures shows it).
    site = subprocess.Popen([site_program, "--port", str(port), "--page-size", "0"],
                            stdout=subprocess.PIPE, text=True)
    try:
        if "demo site" not in site.stdout.readline():
            sys.exit("the demo site did not start")
        with tempfile.TemporaryDirectory() as work:
            output = os.path.join(work, "out.csv")
            # Spots per prefecture for category 01, counted with no pause.
            per_prefecture = {}
            for prefecture in range(1, 48):
                run_fetch(fetch, host, [prefecture], output, 0)
                per_prefecture[prefecture] = rows(output)

            prefectures, expected = prefectures_for(options.spots, per_prefecture)
            code, wall, rss = run_fetch(fetch, host, prefectures, output, options.delay_ms)
            spots = rows(output)
            if code != 0 or spots != expected:
                sys.exit(f"timed run failed: exit {code}, {spots} rows of {expected}")
            overhead_ms = (wall - spots * options.delay_ms / 1000) / spots * 1000
            print(f"timed run: {spots} spots in {len(prefectures)} searches, pause {options.delay_ms} ms")
            print(f"  wall {wall:.2f} s, overhead per spot {overhead_ms:.2f} ms, "
                  f"peak RSS {rss / 1024:.1f} MiB")

            print("peak RSS with --delay-ms 0:")
            for target in (50, 500):
                prefectures, expected = prefectures_for(target, per_prefecture)
                code, wall, rss = run_fetch(fetch, host, prefectures, output, 0)
                print(f"  {rows(output)} spots: {rss / 1024:.1f} MiB "
                      f"(wall {wall:.2f} s, exit {code})")

            print("the whole site with --delay-ms 0, one search:")
            for name in ("whole.csv", "whole.xlsx"):
                code, wall, rss = run_fetch(fetch, host, "all", os.path.join(work, name), 0,
                                            categories="all")
                print(f"  into {name}: {rss / 1024:.1f} MiB (wall {wall:.2f} s, exit {code})")
    finally:
        site.terminate()
        site.wait()


if __name__ == "__main__":
    main()

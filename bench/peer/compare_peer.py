#!/usr/bin/python3
"""Kestrova's spot-page parse against a plain Python scraper's, on the same saved pages.

  bench/peer/compare_peer.py [--build build/release] [--pages 1000] [--runs 3]

Starts the simulated site (kestrova-demo-site of the build folder), lets the Python peer scrape
the first N spot pages of the search over the whole site and keep them, then has each side turn
those same files into CSV rows: the peer (BeautifulSoup, with each parser it has) and Kestrova
(peer_parse_pages: the engine's page read-back, spot scan and CSV file). Both sides must give
the same rows; the figures are the best time of the runs per page and the peak resident memory
(RSS, VmHWM) of the process that parsed the N pages. Prints a Markdown table.
"""
import argparse
import glob
import html
import json
import os
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PEER = os.path.join(HERE, "peer_scraper.py")
# The peer runs on the system's Python, where Debian's python3-bs4 lives.
PYTHON = "/usr/bin/python3"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class DemoSite:
    """kestrova-demo-site on a free loopback port, for the time of a with block."""

    def __init__(self, build):
        self.program = os.path.join(build, "testsite", "kestrova-demo-site")
        self.port = free_port()
        self.host = f"127.0.0.1:{self.port}"

    def __enter__(self):
        # Every hit on one results page: the peer reads one results page per search.
        self.process = subprocess.Popen([self.program, "--port", str(self.port),
                                         "--page-size", "0"],
                                        stdout=subprocess.PIPE, text=True)
        if not self.process.stdout.readline().startswith("Kestrova demo site"):
            raise SystemExit("kestrova-demo-site did not start")
        return self

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait(timeout=10)


def run_measured(command, env=None):
    """Runs a parse program: its seconds and its own peak RSS in MiB, from its JSON summary."""
    output = subprocess.run(command, stdout=subprocess.PIPE, text=True, env=env, check=True)
    summary = json.loads(output.stdout)
    return summary["seconds"], summary["peak_rss_kib"] / 1024


def best_of(runs, command, env=None):
    results = [run_measured(command, env) for _ in range(runs)]
    return min(r[0] for r in results), max(r[1] for r in results)


def rows_of(path, decode_references):
    with open(path, encoding="cp932", newline="") as csv_file:
        lines = csv_file.read().split("\r\n")
    # Kestrova keeps character references as the page writes them; the peer decodes them.
    return [html.unescape(line) if decode_references else line for line in lines]


def check_same_rows(kestrova_csv, peer_csv):
    ours, theirs = rows_of(kestrova_csv, True), rows_of(peer_csv, False)
    differing = [i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b]
    if len(ours) != len(theirs) or differing:
        first = differing[0] if differing else min(len(ours), len(theirs))
        print(f"rows differ ({len(ours)} vs {len(theirs)} lines), first at line {first + 1}:",
              file=sys.stderr)
        print(f"  kestrova: {ours[first] if first < len(ours) else ''}", file=sys.stderr)
        print(f"  peer:     {theirs[first] if first < len(theirs) else ''}", file=sys.stderr)
        raise SystemExit(1)
    return len(ours) - 2  # the header and the empty text after the last CR LF


def importable(module):
    probe = subprocess.run([PYTHON, "-c", f"import {module}"], stderr=subprocess.DEVNULL)
    return probe.returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    ours = os.path.join(args.build, "bench", "peer", "peer_parse_pages")

    with tempfile.TemporaryDirectory(prefix="kestrova-peer-") as work:
        pages_dir = os.path.join(work, "pages")
        os.mkdir(pages_dir)
        with DemoSite(args.build) as site:
            subprocess.run([PYTHON, PEER, "scrape", "--host", site.host, "--limit",
                            str(args.pages), "--save-pages", pages_dir, "--output",
                            os.path.join(work, "scraped.csv")], check=True, stdout=subprocess.DEVNULL)
            host = site.host
        pages = sorted(glob.glob(os.path.join(pages_dir, "*.html")))
        size = sum(os.path.getsize(p) for p in pages) / len(pages)

        kestrova_csv = os.path.join(work, "kestrova.csv")
        ours_time, ours_rss = best_of(
            args.runs, [ours, "--host", host, "--output", kestrova_csv] + pages)
        table = [("Kestrova (C++, line scan)", ours_time, ours_rss)]
        parsers = ["html.parser"] + (["lxml"] if importable("lxml") else [])
        for name in parsers:
            peer_csv = os.path.join(work, f"peer-{name}.csv")
            env = dict(os.environ, PEER_PARSER=name)
            peer_time, peer_rss = best_of(
                args.runs, [PYTHON, PEER, "parse", "--host", host, "--output", peer_csv] + pages,
                env)
            rows = check_same_rows(kestrova_csv, peer_csv)
            table.append((f"Python peer (BeautifulSoup, {name})", peer_time, peer_rss))

    print(f"{len(pages)} spot pages of {size / 1024:.1f} KiB on average, {rows} identical rows "
          f"on each side; best of {args.runs} runs")
    print()
    print("| Parser | Time per page | Peak RSS | Time vs. Kestrova | RSS vs. Kestrova |")
    print("|---|---|---|---|---|")
    for name, seconds, rss in table:
        print(f"| {name} | {seconds / len(pages) * 1e6:.0f} µs | {rss:.1f} MiB | "
              f"{seconds / ours_time:.0f}× | {rss / ours_rss:.1f}× |")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A plain Python scraper of the directory site (requests + BeautifulSoup): the yardstick
Kestrova's own parsers are measured against. It reads a search page's hit count and spot links
and turns each spot page into the same 17 CSV fields Kestrova writes.

  peer_scraper.py scrape --host HOST[:PORT] [--query Q] --output FILE [--save-pages DIR]
                         [--limit N] [--delay-ms N]
  peer_scraper.py parse --host HOST[:PORT] --output FILE PAGE...

`scrape` runs one search over HTTP; `parse` turns saved spot pages (named <spot id>.html) into
rows, the way the comparison harness times it. Both print a JSON summary on stdout.

It is written the way a Python developer would write it, not as a copy of Kestrova's line scan:
it walks the parsed document. Field texts are the text content of the page's elements, so
character references come out decoded ("&amp;" becomes "&"), which Kestrova keeps as written.
"""
import argparse
import csv
import json
import os
import re
import sys
import time

import bs4

# Debian's python3-lxml is faster; the standard library's parser is always there.
PARSER = os.environ.get("PEER_PARSER", "html.parser")

COLUMNS = ["会社コード", "会社名", "保険会社名", "保険会社名（英語表記）", "分類", "住所",
           "電話番号", "FAX番号", "営業時間", "定休日", "アクセス、行き方", "駐車場",
           "その他のサービス", "特記事項", "コメント", "更新日", "ページURL"]

# Row label on the spot page -> column; the insurer row fills columns 2 to 4.
LABEL_COLUMNS = {"住所": 5, "電話番号": 6, "FAX": 7, "営業時間": 8, "定休日": 9,
                 "アクセス、行き方": 10, "駐車場": 11, "その他のサービス": 12, "特記事項": 13,
                 "コメント": 14, "更新日": 15}
INSURER_LABEL = "保険会社名/分類"
ASCII_BLANKS = " \t\r\n\f\v"

def search_url(host, query):
    return f"http://{host}/search/spots?utf8=%E2%9C%93{query}&commit=%E6%A4%9C%E7%B4%A2"


def text_of(element):
    return element.get_text().strip(ASCII_BLANKS) if element is not None else ""


def parse_search_page(html):
    """The hit count of the page's results heading and the spot paths it links to."""
    soup = bs4.BeautifulSoup(html, PARSER)
    hits = 0
    for heading in soup.find_all("h3"):
        match = re.match(r"([\d,]+)件", text_of(heading))
        if not heading.attrs and match:
            hits = int(match.group(1).replace(",", ""))
            break
    paths = [link["href"].lstrip("/") for link in soup.select("ul.spot-list a[href]")
             if "/spot/" in link["href"]]
    return hits, paths[:hits]


def parse_spot_page(html, spot_path, host):
    """The 17 fields of one spot page's row."""
    soup = bs4.BeautifulSoup(html, PARSER)
    fields = [""] * len(COLUMNS)
    fields[0] = spot_path.split("/", 1)[1] if "/" in spot_path else ""
    names = soup.find_all("h1")
    fields[1] = text_of(names[-1]) if names else ""
    table = soup.select_one("table.spot-table")
    for row in table.find_all("tr") if table is not None else []:
        label, value = text_of(row.find("th")), row.find("td")
        if label == INSURER_LABEL and value is not None:
            fields[2] = text_of(value.select_one("p.company-ja"))
            fields[3] = text_of(value.select_one("p.company-en"))
            fields[4] = text_of(value.select_one("p.category"))
        elif label in LABEL_COLUMNS:
            column = LABEL_COLUMNS[label]
            text = text_of(value)
            if column == 6:
                text = re.sub("tel", "", text, flags=re.IGNORECASE).strip(ASCII_BLANKS)
            elif column == 7:
                text = re.sub("fax", "", text, flags=re.IGNORECASE).strip(ASCII_BLANKS)
            fields[column] = text
        if label == "更新日":
            break
    fields[16] = f"http://{host}/{spot_path}"
    return fields


class CsvOutput:
    """The CSV file as Kestrova writes it: CP932, every field quoted, CR LF."""

    def __init__(self, path):
        self.file = open(path, "w", encoding="cp932", errors="replace", newline="")
        self.writer = csv.writer(self.file, quoting=csv.QUOTE_ALL, lineterminator="\r\n")
        self.writer.writerow(COLUMNS)

    def write(self, fields):
        self.writer.writerow(fields)

    def close(self):
        self.file.close()


def scrape(args):
    import requests  # only the live scrape needs the network library

    session = requests.Session()
    session.trust_env = False  # loopback only: no proxy from the environment
    started = time.perf_counter()
    page = session.get(search_url(args.host, args.query), timeout=60)
    hits, paths = parse_search_page(page.text)
    if args.limit is not None:
        paths = paths[:args.limit]
    output = CsvOutput(args.output)
    for path in paths:
        spot = session.get(f"http://{args.host}/{path}", timeout=60)
        if args.save_pages:
            name = os.path.join(args.save_pages, path.rsplit("/", 1)[-1] + ".html")
            with open(name, "wb") as saved:
                saved.write(spot.content)
        output.write(parse_spot_page(spot.text, path, args.host))
        time.sleep(args.delay_ms / 1000)
    output.close()
    return {"hits": hits, "rows": len(paths), "seconds": time.perf_counter() - started}


def peak_rss_kib():
    """The process's peak resident memory; fork and exec leave the parent's out of it."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def parse_saved(args):
    output = CsvOutput(args.output)
    started = time.perf_counter()
    for name in args.pages:
        with open(name, "rb") as page:
            html = page.read().decode("utf-8", errors="replace")
        spot_id = os.path.splitext(os.path.basename(name))[0]
        output.write(parse_spot_page(html, "spot/" + spot_id, args.host))
    seconds = time.perf_counter() - started
    output.close()
    return {"pages": len(args.pages), "seconds": seconds, "parser": PARSER,
            "peak_rss_kib": peak_rss_kib()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    live = commands.add_parser("scrape", help="one search over HTTP")
    live.add_argument("--host", required=True)
    live.add_argument("--query", default="", help='"&pref_code=01&category_code=01"; empty: all')
    live.add_argument("--output", required=True)
    live.add_argument("--save-pages", help="folder to keep each spot page in as <id>.html")
    live.add_argument("--delay-ms", type=int, default=0)
    live.add_argument("--limit", type=int, help="fetch at most this many spot pages")
    saved = commands.add_parser("parse", help="saved spot pages into rows")
    saved.add_argument("--host", required=True, help="the host the page URLs name")
    saved.add_argument("--output", required=True)
    saved.add_argument("pages", nargs="+")
    args = parser.parse_args()
    summary = scrape(args) if args.command == "scrape" else parse_saved(args)
    json.dump(summary, sys.stdout)
    print()


if __name__ == "__main__":
    main()

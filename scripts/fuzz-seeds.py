#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from real traffic and
the shipped files:
  - the frames the dealer tests send and receive (run test_dealer with VORANT_RECORD_FRAMES=DIR),
  - a running vorant-dealer: its news feeds, pages, Distribution.dst and CntConfig.ini,
  - resources/Chart.ind and the programs in it.
usage: scripts/fuzz-seeds.py BIN_DIR FRAMES_DIR
Each seed is named after a hash of its bytes, so running the script again adds only new ones."""
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import urllib.request
import zlib
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
MAX_SEED = 96 * 1024

# Code lists in the harnesses' order (fuzz/*.cpp).
PUSH_CODES = [108, 301, 2001, 2012, 2041, 5105, 6030, 6031, 5106, 5108, 6022, 5302, 5303, 5305, 5306, 6514]
OPERATION_CODES = [306, 307, 2041, 2001, 301, 2012, 2501, 6021, 6022, 6003, 6001, 5203, 5205, 20, 303]
RESULT_CODES = [101, 102, 103, 106]
DEALER_CODES = [306, 307, 2041, 2001, 301, 2012, 2501, 6021, 6022, 6003, 6001, 5203, 5205, 20, 5301, 5304,
                5307, 323, 6501, 303, 65535]
BILL_LIST_CODES = {6021, 6030, 6031, 5105, 5106}
CHART_PERIODS = [1, 5, 15, 30, 60, 240, 1440, 10080, 43200]
QUOTE_CODE = 401
HISTORY_RECORD_SIZE = 148


def add(target, data):
    if len(data) > MAX_SEED:
        return
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()[:16]), "wb") as out:
        out.write(data)


def frame(payload):
    return (zlib.compress(payload) if payload else b"") + b"SendOK"


def payloads(frames_dir, stream):
    folder = os.path.join(frames_dir, stream)
    if not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            yield f.read()


def trading_seeds(frames_dir):
    for payload in payloads(frames_dir, "trade-sent"):
        request_id, code = struct.unpack_from("<IH", payload)
        body = payload[6:]
        if code in DEALER_CODES:
            pick = DEALER_CODES.index(code) | (0x80 if request_id == 0 else 0)
            add("dealer_requests", bytes([pick]) + struct.pack("<H", len(body)) + body)
        add("dealer_frames", bytes([0x40]) + frame(payload))
    for payload in payloads(frames_dir, "trade-received"):
        request_id, code = struct.unpack_from("<IH", payload)
        body = payload[6:]
        add("link", bytes([0x20]) + frame(payload))
        if request_id == 0 and code in PUSH_CODES:
            add("trading_push", bytes([PUSH_CODES.index(code)]) + body)
        if request_id != 0 and code in OPERATION_CODES:
            add("trading_response", bytes([OPERATION_CODES.index(code), 0]) + body)
        if request_id != 0 and code in RESULT_CODES:
            add("trading_response", bytes([0, 128 + RESULT_CODES.index(code)]) + body)
        if code in BILL_LIST_CODES:
            add("records", bytes([1]) + body)
    for payload in payloads(frames_dir, "market-received"):
        if len(payload) >= 5 and struct.unpack_from("<H", payload)[0] == QUOTE_CODE:
            add("ticks", bytes([0]) + payload[5:])
        elif len(payload) >= HISTORY_RECORD_SIZE:
            period = struct.unpack_from("<i", payload, 12)[0] if len(payload) >= 16 else 0
            pick = CHART_PERIODS.index(period) if period in CHART_PERIODS else 2
            add("chart_reply", bytes([pick]) + payload[HISTORY_RECORD_SIZE:HISTORY_RECORD_SIZE + 44 * 40])


def dealer_seeds(bin_dir):
    with tempfile.TemporaryDirectory() as tmp:
        dst, ini = os.path.join(tmp, "Distribution.dst"), os.path.join(tmp, "CntConfig.ini")
        dealer = subprocess.Popen(
            [os.path.join(bin_dir, "vorant-dealer"), "--trade-port", "0", "--quote-port", "0", "--history-port",
             "0", "--http-port", "0", "--seed", "3", "--write-distribution", dst, "--write-cntconfig", ini],
            stdout=subprocess.PIPE, text=True)
        try:
            line = dealer.stdout.readline()
            http = int(re.search(r"http=(\d+)", line).group(1))
            for path in ["/", "/help", "/EN/news/content/xml/rss.xml", "/CHS/news/content/xml/rss.xml"]:
                with urllib.request.urlopen(f"http://127.0.0.1:{http}{path}", timeout=5) as reply:
                    body = reply.read()
                if path.endswith("rss.xml"):
                    add("news_feed", body)
            for name, target in [(dst, "distribution"), (ini, "ini")]:
                with open(name, "rb") as f:
                    add(target, f.read())
        finally:
            dealer.terminate()
            dealer.wait()
    requests = [
        b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        b"HEAD /help HTTP/1.1\r\nHost: x\r\n\r\n",
        b"GET /EN/news/content/xml/rss.xml HTTP/1.1\r\nHost: x\r\n\r\n",
        b"GET /pay?cust=800001 HTTP/1.0\r\n\r\n",
        b"POST /scenario/price HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        b"Content-Length: 27\r\n\r\nsymbol=EURUSD&bid=1.1&ask=2",
        b"POST /scenario/rate?rate=5 HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
        b"GET /%7Efoo%20bar HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
    ]
    for request in requests:
        add("http_request", bytes([7]) + request)


def raw_data(source, series, ref=None):
    out = b"MORVELTAK" + struct.pack("<I", len(source)) + source + struct.pack("<I", len(series))
    for name, values in series:
        out += struct.pack("<I", len(name)) + name + struct.pack("<I", len(values))
        out += b"".join(struct.pack("<d", v) for v in values)
    return out + (struct.pack("<d", ref) if ref is not None else b"")


def library_seeds():
    path = os.path.join(ROOT, "resources", "Chart.ind")
    with open(path, "rb") as f:
        library = f.read()
    add("chart_ind", library)
    names = []
    for indicator in re.findall(rb"<TIndicator>.*?</TIndicator>", library, re.S):
        name = re.search(rb"<SName>(.*?)</SName>", indicator)
        program = re.search(rb"<SProgram>(.*?)</SProgram>", indicator, re.S)
        if not name or not program:
            continue
        names.append(name.group(1))
        text = program.group(1).replace(b"&lt;", b"<").replace(b"&gt;", b">").replace(b"&amp;", b"&")
        add("formula", text)
        add("formula_file", text.replace(b"\n", b"\r\n"))
        closes = [1.10 + 0.001 * (i % 7) for i in range(30)]
        add("raw_data", raw_data(text, [(b"close", closes), (b"high", [c + 0.001 for c in closes])], 1.5))
        single = re.sub(rb"(?s)^<TIndicator>", b"", indicator)
        add("chart_ind", b'<?xml version="1.0"?><StyleSheets><ChartIndicators><TIndicator>' + single +
            b"</ChartIndicators></StyleSheets>")
    add("chart_template", b"\r\n".join(names[:4]) + b"\r\n")
    add("chart_template", b"MA\n\n  KDJ  \nMACD")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    bin_dir, frames_dir = sys.argv[1:]
    trading_seeds(frames_dir)
    dealer_seeds(bin_dir)
    library_seeds()
    for target in sorted(os.listdir(CORPUS)):
        print(f"{target:18} {len(os.listdir(os.path.join(CORPUS, target)))} seeds")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A stand-in for the maker's promotion server, on loopback only, for headless runs and demos.

    python3 tools/promo_fixture_server.py [--port N] [--port-file FILE] [--seconds S] [--fixtures DIR]

Serves, below http://127.0.0.1:PORT:
    /quorvelstudio_extra/universal/start_universal_landscape.txt   the promotion metadata
    /quorvelstudio_extra/universal/back_exit.xml                   the exit list
    /quorvelstudio_extra/universal/{pro,thumb,exit}.png            the three promotion pictures
from tests/fixtures/promotion/ (the same files the tests use); "{base}" in the two text files
becomes the server's own address, so the picture URLs point back here. Anything else is a 404.

Port 0 (the default) takes a free port; --port-file writes the port chosen, for a script to read.
The server stops by itself after --seconds (default 300) so it never outlives a demo, and on
SIGINT/SIGTERM. Standard library only. It binds 127.0.0.1 and nothing else.
"""
import argparse
import http.server
import signal
import sys
import threading
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
PREFIX = "/quorvelstudio_extra/universal/"
TEXT_FILES = {"start_universal_landscape.txt": "text/plain", "back_exit.xml": "text/xml"}
PICTURES = ("pro.png", "thumb.png", "exit.png")


def load_files(folder, base):
    """Path -> (content type, bytes) for everything served."""
    files = {}
    for name, kind in TEXT_FILES.items():
        text = (folder / name).read_text(encoding="utf-8").replace("{base}", base)
        files[PREFIX + name] = (kind, text.encode("utf-8"))
    for name in PICTURES:
        files[PREFIX + name] = ("image/png", (folder / name).read_bytes())
    return files


class Handler(http.server.BaseHTTPRequestHandler):
    files = {}
    protocol_version = "HTTP/1.1"

    def do_GET(self):  # noqa: N802 (the standard library's name)
        path = self.path.split("?", 1)[0]
        found = self.files.get(path)
        status, kind, body = (200, *found) if found else (404, "text/plain", b"not here\n")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def log_message(self, fmt, *args):
        sys.stderr.write("promo_fixture_server: %s\n" % (fmt % args))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--port", type=int, default=0, help="0: a free port")
    parser.add_argument("--port-file", help="write the port chosen here")
    parser.add_argument("--seconds", type=float, default=300, help="stop after this long")
    parser.add_argument("--fixtures", default=str(REPO / "tests" / "fixtures" / "promotion"))
    args = parser.parse_args(argv)
    if not 0 <= args.port <= 65535 or args.seconds <= 0:
        parser.error("a port in 0 … 65535 and a positive --seconds")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    port = server.server_address[1]
    base = f"http://127.0.0.1:{port}"
    Handler.files = load_files(Path(args.fixtures), base)
    if args.port_file:
        Path(args.port_file).write_text(f"{port}\n", encoding="utf-8")
    print(f"promo_fixture_server: serving {base} for {args.seconds:g} s", flush=True)

    stopper = threading.Timer(args.seconds, server.shutdown)
    stopper.daemon = True
    stopper.start()
    for sig in (signal.SIGINT, signal.SIGTERM):
        signal.signal(sig, lambda *_: threading.Thread(target=server.shutdown, daemon=True).start())
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        stopper.cancel()
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

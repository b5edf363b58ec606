#!/usr/bin/env python3
"""Serves one folder (the web build, build/web) over HTTP for a browser.

Only files under the folder are served, symbolic links that lead out of it
included, and only the kinds a page is made of (TYPES): build/web is also
the web build's CMake folder, whose caches and command lines name this
machine's paths. Anything else, and folders themselves, answer 404. The
game's files go out with the types a browser insists on (a .wasm must be
application/wasm to compile while it streams in).
"""

import argparse
import http.server
import os
import socket
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".webmanifest": "application/manifest+json",
}


def make_handler(root):
    root = os.path.realpath(root)

    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = TYPES

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def translate_path(self, path):
            # The stock translation already drops '..' parts; resolving links
            # and checking the result keeps a link from leading outside too.
            relative = urllib.parse.unquote(urllib.parse.urlsplit(path).path)
            if "\0" in relative:
                return root  # no file has that name; the folder itself answers 404
            if relative.endswith("/"):
                relative += "index.html"
            return os.path.realpath(os.path.join(root, *[p for p in relative.split("/")
                                                         if p not in ("", ".", "..")]))

        def send_head(self):
            path = self.translate_path(self.path)
            if (not path.startswith(root + os.sep) or not os.path.isfile(path)
                    or os.path.splitext(path)[1] not in TYPES):
                self.send_error(404, "Not found")
                return None
            return super().send_head()

        def list_directory(self, path):
            self.send_error(404, "Not found")
            return None

        def end_headers(self):
            # A rebuilt game must not be mixed with a cached half of the old one.
            self.send_header("Cache-Control", "no-cache")
            super().end_headers()

        def log_message(self, format, *args):
            if self.server.verbose:
                super().log_message(format, *args)

    return Handler


class Server:
    """A threaded server of `root` on host:port (port 0 picks a free one), in the background."""

    def __init__(self, root, host="127.0.0.1", port=0, verbose=False):
        if not os.path.isfile(os.path.join(root, "index.html")):
            raise FileNotFoundError(f"{root}/index.html: no web build there")
        self._httpd = http.server.ThreadingHTTPServer((host, port), make_handler(root))
        self._httpd.verbose = verbose
        self._httpd.daemon_threads = True
        self.host, self.port = host, self._httpd.server_address[1]
        self._thread = None

    @property
    def url(self):
        host = "127.0.0.1" if self.host in ("", "0.0.0.0") else self.host
        return f"http://{host}:{self.port}/"

    def start(self):
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()
        return self

    def serve_forever(self):
        self._httpd.serve_forever()

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def network_addresses():
    """This machine's addresses that a phone on the same network could reach (best effort)."""
    found = set()
    try:
        # No packet is sent: connecting a UDP socket only picks the outgoing address.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("192.0.2.1", 9))
            found.add(s.getsockname()[0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith("127."))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default="build/web", help="the folder to serve (build/web)")
    parser.add_argument("--host", default="127.0.0.1",
                        help="address to listen on; 0.0.0.0 for a phone on the same network")
    parser.add_argument("--port", type=int, default=8080, help="port (0 picks a free one)")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    args = parser.parse_args()
    try:
        server = Server(args.root, args.host, args.port, args.verbose)
    except (FileNotFoundError, OSError) as e:
        print(f"webserve: {e}", file=sys.stderr)
        return 2
    print(f"serving {os.path.realpath(args.root)} at {server.url}", flush=True)
    if args.host in ("", "0.0.0.0"):
        for address in network_addresses():
            print(f"  on this network: http://{address}:{server.port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""tools/webserve.py: the web build's files go out with the types a browser
needs, and nothing else goes out: nothing outside the served folder, and
none of the build's own files in it."""

import http.client
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import webserve  # noqa: E402


class WebServeTest(unittest.TestCase):
    def setUp(self):
        self._scratch = tempfile.TemporaryDirectory()
        base = self._scratch.name
        self.root = os.path.join(base, "web")
        os.makedirs(os.path.join(self.root, "sub"))
        for name, text in [("index.html", "<!doctype html>page"), ("citydash.js", "js"),
                           ("citydash.wasm", "\0asm"), ("citydash.data", "data"), ("sub/index.html", "sub")]:
            with open(os.path.join(self.root, name), "w") as f:
                f.write(text)
        with open(os.path.join(self.root, "CMakeCache.txt"), "w") as f:
            f.write("outside: the build's own")
        with open(os.path.join(base, "secret.txt"), "w") as f:
            f.write("outside")
        os.symlink(os.path.join(base, "secret.txt"), os.path.join(self.root, "link-out.txt"))
        os.symlink(base, os.path.join(self.root, "dir-out"))
        os.symlink(os.path.join(self.root, "citydash.js"), os.path.join(self.root, "link-in.js"))
        self.server = webserve.Server(self.root).start()

    def tearDown(self):
        self.server.stop()
        self._scratch.cleanup()

    def get(self, path):
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
        # Sent as written: a client library would tidy the dots away.
        connection.putrequest("GET", path, skip_host=False, skip_accept_encoding=True)
        connection.endheaders()
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response.status, response.getheader("Content-Type"), body

    def test_the_page_files_go_out_with_their_types(self):
        for path, type_, body in [("/", "text/html; charset=utf-8", b"<!doctype html>page"),
                                  ("/index.html?level=2&autoplay=1", "text/html; charset=utf-8", None),
                                  ("/citydash.js", "text/javascript; charset=utf-8", b"js"),
                                  ("/citydash.wasm", "application/wasm", b"\0asm"),
                                  ("/citydash.data", "application/octet-stream", b"data"),
                                  ("/sub/", "text/html; charset=utf-8", b"sub"),
                                  ("/link-in.js", "text/javascript; charset=utf-8", b"js")]:
            with self.subTest(path=path):
                status, got_type, got_body = self.get(path)
                self.assertEqual((status, got_type), (200, type_))
                if body is not None:
                    self.assertEqual(got_body, body)

    def test_nothing_outside_the_folder_nor_the_build_s_own_files_and_no_listings(self):
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/sub/../../secret.txt", "/..%2fsecret.txt",
                     "/link-out.txt", "/dir-out/secret.txt", "/dir-out/", "/sub", "/missing.wasm",
                     "//etc/passwd", "/%00", "/CMakeCache.txt"]:
            with self.subTest(path=path):
                status, _, body = self.get(path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"outside", body)

    def test_a_folder_without_a_page_is_refused(self):
        with tempfile.TemporaryDirectory() as empty:
            with self.assertRaises(FileNotFoundError):
                webserve.Server(empty)


if __name__ == "__main__":
    unittest.main()

"""A small DevTools-protocol client for the web build's tests and figures.

It starts Debian's headless Chromium on a fresh profile, opens pages, waits for
console lines and JavaScript conditions, evaluates JavaScript, sends touch and
mouse input, sets the viewport and takes screenshots. Every wait has a
deadline; a failed wait raises PageError with what the page's console said, so
a failing test shows the page's own account of what went wrong.
"""

import base64
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

try:
    import websocket
except ImportError:
    # Debian's python3-websocket installs for the system Python; a python3
    # from elsewhere earlier on PATH (pyenv, say) does not look there.
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket

# Headless Chromium's binaries, in the order they are tried when neither the
# caller nor CITYDASH_CHROMIUM names one.
BROWSER_NAMES = ("chromium-headless-shell", "chromium")

PORTRAIT = (390, 844)
LANDSCAPE = (844, 390)


class PageError(Exception):
    """A wait ran out or the browser failed; the message ends with the console."""


def find_browser(binary=None):
    """The browser to start: the argument, $CITYDASH_CHROMIUM, or one on PATH; None if none."""
    for name in (binary, os.environ.get("CITYDASH_CHROMIUM")):
        if name:
            return shutil.which(name) or (name if os.access(name, os.X_OK) else None)
    for name in BROWSER_NAMES:
        found = shutil.which(name)
        if found:
            return found
    return None


def browser_flags(user_data_dir):
    flags = [
        "--headless",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-quic",
        "--disable-extensions",
        "--mute-audio",
        # WebGL2 in software: the machine has no GPU, and ANGLE's SwiftShader
        # is the one WebGL2 that headless Chromium offers without one.
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        # Let the game's sound start without a real gesture in tests.
        "--autoplay-policy=no-user-gesture-required",
        "--remote-debugging-address=127.0.0.1",
        "--remote-debugging-port=0",
        "--user-data-dir=" + user_data_dir,
    ]
    # Chromium's sandbox refuses to start as root; anyone else keeps it.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return flags


class Browser:
    """One headless Chromium on its own profile, closed with close() or `with`."""

    def __init__(self, binary=None, start_timeout=20.0, extra_flags=()):
        path = find_browser(binary)
        if not path:
            raise PageError("no headless Chromium found (scripts/setup web installs chromium-headless-shell, "
                            "or set CITYDASH_CHROMIUM)")
        self._profile = tempfile.mkdtemp(prefix="citydash-chromium-")
        self._stderr_path = os.path.join(self._profile, "stderr.txt")
        self._stderr = open(self._stderr_path, "w+b")
        self._process = subprocess.Popen([path, *browser_flags(self._profile), *extra_flags, "about:blank"],
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=self._stderr)
        try:
            self._socket = websocket.create_connection(self._wait_for_address(start_timeout),
                                                       timeout=start_timeout, suppress_origin=True)
        except Exception:
            self.close()
            raise
        self._next_id = 0
        self._events = []

    def _wait_for_address(self, timeout):
        # Chromium writes its DevTools address to stderr once it listens.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self._stderr_path, "rb") as f:
                found = re.search(rb"DevTools listening on (ws://\S+)", f.read())
            if found:
                return found.group(1).decode()
            if self._process.poll() is not None:
                break
            time.sleep(0.05)
        with open(self._stderr_path, "rb") as f:
            said = f.read().decode(errors="replace")[-2000:]
        raise PageError(f"the browser did not start within {timeout:.0f} s:\n{said}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        sock = getattr(self, "_socket", None)
        if sock:
            try:
                self.call("Browser.close", timeout=5)
            except Exception:
                pass
            sock.close()
            self._socket = None
        if self._process.poll() is None:
            try:
                self._process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._stderr.close()
        shutil.rmtree(self._profile, ignore_errors=True)

    # The protocol: one socket to the browser, pages reached through flat sessions.

    def call(self, method, params=None, session=None, timeout=10.0):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._socket.send(json.dumps(message))
        wanted = self._next_id
        reply = self._receive(lambda m: m.get("id") == wanted, timeout, method)
        if "error" in reply:
            raise PageError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def _receive(self, matches, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no answer to {what} within {timeout:.1f} s")
            self._socket.settimeout(left)
            try:
                message = json.loads(self._socket.recv())
            except websocket.WebSocketTimeoutException:
                continue
            if "id" not in message:
                self._events.append(message)
            if matches(message):
                return message

    def pump(self, seconds):
        """Reads events for up to `seconds` (none are lost between calls)."""
        try:
            self._receive(lambda m: False, seconds, "events")
        except TimeoutError:
            pass

    def take_events(self, session):
        mine = [e for e in self._events if e.get("sessionId") == session]
        self._events = [e for e in self._events if e.get("sessionId") != session]
        return mine

    def wasm_code_cache_bytes(self):
        """How much compiled WebAssembly the profile's code cache holds (the browser writes it once
        enough of a module is optimised)."""
        folder = os.path.join(self._profile, "Default", "Code Cache", "wasm")
        total = 0
        for here, _, files in os.walk(folder):
            total += sum(os.path.getsize(os.path.join(here, f)) for f in files if not here.endswith("index-dir")
                         and f != "index")
        return total

    def new_page(self, viewport=PORTRAIT, touch=True):
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        page.set_viewport(*viewport, touch=touch)
        return page


class Page:
    """One tab: navigation, waits, JavaScript, input and screenshots."""

    def __init__(self, browser, target, session):
        self._browser = browser
        self.target = target
        self._session = session
        self.console = []  # every console line and uncaught error, in order
        self._handlers = {}
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")

    def call(self, method, params=None, timeout=10.0):
        result = self._browser.call(method, params, self._session, timeout)
        self._collect()
        return result

    def _collect(self):
        for event in self._browser.take_events(self._session):
            method, params = event.get("method"), event.get("params", {})
            if method in self._handlers:
                self._handlers[method](params)
            if method == "Runtime.consoleAPICalled":
                self.console.append(" ".join(_console_text(a) for a in params.get("args", [])))
            elif method == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                text = details.get("exception", {}).get("description") or details.get("text", "")
                self.console.append("uncaught: " + text)
            elif method == "Log.entryAdded":
                entry = params.get("entry", {})
                self.console.append(f"[{entry.get('level')}] {entry.get('text')} {entry.get('url', '')}")

    def on(self, method, handler):
        """Calls handler(params) for each later event of this name (enable its domain first)."""
        self._handlers[method] = handler

    def console_tail(self, lines=40):
        return "\n".join(self.console[-lines:]) or "(nothing)"

    def fail(self, what):
        raise PageError(f"{what}\n--- the page's console ---\n{self.console_tail()}")

    # Navigation.

    def goto(self, url, timeout=20.0):
        self.console.clear()
        self.call("Page.navigate", {"url": url}, timeout)
        self.wait_for("document.readyState === 'complete'", timeout, "the page to load")

    def reload(self, timeout=20.0):
        self.console.clear()
        self.call("Page.reload", {"ignoreCache": False}, timeout)
        # The old document may still answer 'complete' for a moment.
        self.pump(0.2)
        self.wait_for("document.readyState === 'complete'", timeout, "the page to reload")

    def set_viewport(self, width, height, touch=True, scale=1.0):
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch,
                   "screenOrientation": {"type": "portraitPrimary" if height >= width else "landscapePrimary",
                                         "angle": 0 if height >= width else 90}})
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})

    # JavaScript and waits.

    def evaluate(self, expression, timeout=10.0):
        """The value of a JavaScript expression (promises awaited), as JSON gives it."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            self.fail(f"JavaScript failed: {expression}\n{text}")
        return result.get("result", {}).get("value")

    def pump(self, seconds):
        self._browser.pump(seconds)
        self._collect()

    def wait_for(self, condition, timeout, what=None):
        """Waits until a JavaScript expression is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(condition, timeout=max(0.5, deadline - time.monotonic()))
            except (PageError, TimeoutError):
                value = None  # a navigation in flight destroys the context
            if value:
                return value
            if time.monotonic() > deadline:
                self.fail(f"waited {timeout:.1f} s for {what or condition}")
            self.pump(0.05)

    def wait_for_console(self, pattern, timeout, start=0):
        """Waits for a console line (from index `start`) matching a regular expression; returns its match."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            self._collect()
            for line in self.console[start:]:
                found = regex.search(line)
                if found:
                    return found
            if time.monotonic() > deadline:
                self.fail(f"waited {timeout:.1f} s for a console line matching {pattern!r}")
            self.pump(0.05)

    # Input, in CSS pixels of the viewport.

    def touch(self, kind, points):
        """One touch event. kind is touchStart, touchMove, touchEnd or touchCancel;
        points are (x, y) or (x, y, id): for touchStart and touchMove the fingers
        down (those already down included), for touchEnd and touchCancel the
        fingers that lift (none: all of them), as Chromium reads them."""
        touch_points = [{"x": p[0], "y": p[1], "id": p[2] if len(p) > 2 else 0,
                         "radiusX": 1, "radiusY": 1, "force": 1} for p in points]
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": touch_points})

    def tap(self, x, y, finger=0):
        self.touch("touchStart", [(x, y, finger)])
        self.touch("touchEnd", [(x, y, finger)])

    def swipe(self, start, end, seconds=0.3, steps=12, finger=0, others=(), lift_others_first=False):
        """One finger from start to end over about `seconds`; `others` are
        (x, y, id) fingers held still throughout, which go down first and lift
        last (or, with lift_others_first, before the swiping finger does)."""
        others = list(others)
        if others:
            self.touch("touchStart", others)
        self.touch("touchStart", others + [(start[0], start[1], finger)])
        for i in range(1, steps + 1):
            t = i / steps
            x, y = start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t
            self.touch("touchMove", others + [(x, y, finger)])
            self.pump(seconds / steps)
        lifts = [others, [(end[0], end[1], finger)]]
        for fingers in (lifts if lift_others_first else lifts[::-1]):
            if fingers:
                self.touch("touchEnd", fingers)
                self.pump(seconds / steps)

    def mouse(self, kind, x, y, buttons=1):
        """kind is mousePressed, mouseMoved or mouseReleased; the left button."""
        self.call("Input.dispatchMouseEvent",
                  {"type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" else "none",
                   "buttons": buttons, "clickCount": 1 if kind != "mouseMoved" else 0})

    def click(self, x, y):
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y, buttons=0)

    def drag(self, start, end, seconds=0.3, steps=12):
        self.mouse("mousePressed", *start)
        for i in range(1, steps + 1):
            t = i / steps
            self.mouse("mouseMoved", start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t)
            self.pump(seconds / steps)
        self.mouse("mouseReleased", *end, buttons=0)

    # Screenshots.

    def screenshot(self, path=None, timeout=15.0):
        """The viewport as an Image (and a PNG at `path` when given)."""
        data = base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"}, timeout)["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return Image.from_png(data)


def _console_text(arg):
    if "value" in arg:
        return str(arg["value"])
    return arg.get("description") or arg.get("type", "")


class Image:
    """Decoded 8-bit RGB(A) pixels, enough to judge a screenshot."""

    def __init__(self, width, height, channels, rows):
        self.width, self.height, self._channels, self._rows = width, height, channels, rows

    def pixel(self, x, y):
        row, at = self._rows[y], x * self._channels
        return tuple(row[at:at + 3])

    def region(self, x0, y0, x1, y1, step=2):
        """The pixels of a rectangle (a sample every `step` pixels)."""
        return [self.pixel(x, y) for y in range(max(0, y0), min(self.height, y1), step)
                for x in range(max(0, x0), min(self.width, x1), step)]

    @staticmethod
    def from_png(data):
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("not a PNG")
        at, idat, header = 8, b"", None
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            chunk = data[at + 8:at + 8 + length]
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", chunk)
            elif kind == b"IDAT":
                idat += chunk
            at += 12 + length
        width, height, depth, colour, _, _, interlace = header
        if depth != 8 or colour not in (2, 6) or interlace:
            raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})")
        channels = 4 if colour == 6 else 3
        raw, stride = zlib.decompress(idat), width * channels
        rows, previous = [], bytearray(stride)
        for y in range(height):
            line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
            rows.append(_unfilter(line[0], bytearray(line[1:]), previous, channels))
            previous = rows[-1]
        return Image(width, height, channels, rows)


def _unfilter(kind, row, above, bpp):
    if kind == 1:
        for i in range(bpp, len(row)):
            row[i] = (row[i] + row[i - bpp]) & 255
    elif kind == 2:
        for i in range(len(row)):
            row[i] = (row[i] + above[i]) & 255
    elif kind == 3:
        for i in range(len(row)):
            left = row[i - bpp] if i >= bpp else 0
            row[i] = (row[i] + ((left + above[i]) >> 1)) & 255
    elif kind == 4:
        for i in range(len(row)):
            a = row[i - bpp] if i >= bpp else 0
            b, c = above[i], above[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    return row

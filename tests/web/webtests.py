#!/usr/bin/env python3
"""The web build's tests: the page from build/web, served locally and played in
headless Chromium over the DevTools protocol, as a phone's browser would.

usage: webtests.py CASE [--level N] --web-dir build/web --native build/release/citydash [--browser PATH]

CASE is one of: page, touch, race, storage, bad-parameter. Exit status 0 when
the case passes, 1 when it fails (with the page's console), 77 when there is
no web build or no browser to run it in (ctest counts that as skipped).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import webserve  # noqa: E402

SKIP = 77

try:
    import devtools  # noqa: E402
except ImportError as missing:  # python3-websocket, which scripts/setup web installs
    devtools = None
    DEVTOOLS_MISSING = str(missing)

# Bounds of the waits. The page runs in real time under a software GL on a
# machine that may be busy with other tests, so they are generous; they only
# bound a failure, a passing test takes a fraction of them.
LOAD_SECONDS = 60.0
RACE_SECONDS = 120.0

# Where a tap lands on no button in the portrait layout: the track below the panels.
PORTRAIT_TRACK = (195, 540)


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("ok:", what, flush=True)


def native_result(native, *args):
    """The native game's stdout and stderr lines and exit status for these arguments
    (in a scratch data folder unless they name one)."""
    with tempfile.TemporaryDirectory() as data:
        extra = [] if "--data-dir" in args else ["--data-dir", data]
        run = subprocess.run([native, *args, *extra], capture_output=True, text=True, timeout=120)
    return run.stdout.strip().splitlines(), run.stderr.strip().splitlines(), run.returncode


def open_game(page, url, query=""):
    """Opens the page and waits until the game takes input (or stops with an error)."""
    page.goto(url + ("?" + query if query else ""), timeout=LOAD_SECONDS)
    page.wait_for("window.citydash && (citydash.ready || citydash.error !== null || citydash.done)",
                  LOAD_SECONDS, "the game to start")
    error = page.evaluate("citydash.error")
    if error:
        page.fail(f"the game stopped at start: {error}")


def wait_frames(page, count):
    """Waits until the game has run `count` more frames (so input has been seen and drawn)."""
    start = page.evaluate("citydash.frame")
    page.wait_for(f"citydash.frame >= {start + count}", LOAD_SECONDS, f"{count} more frames")


def is_white(pixel):
    return min(pixel) > 225


def native_title(native, size, tap):
    """The pixels of the start text as the native game draws it at this size:
    white in its start frame and no longer white once a tap has started the level."""
    width, height = size
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "tap.txt")
        x, y = tap[0], height - tap[1]  # input scripts count y from the bottom
        with open(script, "w") as f:
            f.write(f"frame 20 touch 0 begin {x} {y}\nframe 21 touch 0 end {x} {y}\n")
        shots = []
        for name, frame, extra in (("start", 10, []), ("after", 45, ["--input", script])):
            path = os.path.join(scratch, name + ".png")
            native_result(native, "--offscreen", "--quiet", "--width", str(width), "--height", str(height),
                          "--screenshot", path, "--at-frame", str(frame), *extra)
            with open(path, "rb") as f:
                shots.append(devtools.Image.from_png(f.read()))
    start, after = shots
    return [(x, y) for y in range(height) for x in range(width)
            if is_white(start.pixel(x, y)) and not is_white(after.pixel(x, y))]


def share_white(image, pixels):
    return sum(1 for x, y in pixels if is_white(image.pixel(x, y))) / len(pixels)


def distinct_colours(image):
    return len(set(image.region(0, 0, image.width, image.height, 3)))


def hero_x(page):
    x = page.evaluate("citydash.heroX()")
    if x is None:
        page.fail("the page has no hero")
    return x


def case_page(page, url, args):
    title = native_title(args.native, devtools.PORTRAIT, PORTRAIT_TRACK)
    check(len(title) > 200, f"the native start frame has its start text ({len(title)} pixels)")
    open_game(page, url)
    wait_frames(page, 5)
    before = page.screenshot(os.path.join(args.out, "web-start.png"))
    check(distinct_colours(before) > 100, f"the start frame is drawn ({distinct_colours(before)} colours)")
    share = share_white(before, title)
    check(share > 0.8, f"with the start text where the native game draws it ({share:.0%} of its pixels)")
    z0 = page.evaluate("citydash.watch('Hero')[2]")
    page.tap(*PORTRAIT_TRACK)
    wait_frames(page, 40)
    after = page.screenshot(os.path.join(args.out, "web-after-tap.png"))
    share = share_white(after, title)
    check(share < 0.2, f"a tap takes the start text away ({share:.0%} of its pixels left)")
    check(page.evaluate("citydash.watch('Hero')[2]") > z0 + 0.1, "and the hero runs")
    # Turned on its side, the page follows: the canvas fills the new viewport.
    page.set_viewport(*devtools.LANDSCAPE)
    wait_frames(page, 5)
    fills = page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                          " return r.width === innerWidth && r.height === innerHeight; })()")
    check(fills, "in landscape the canvas fills the page")
    landscape = page.screenshot(os.path.join(args.out, "web-landscape.png"))
    check((landscape.width, landscape.height) == devtools.LANDSCAPE and distinct_colours(landscape) > 100,
          "and the frame is drawn at the landscape size")


def case_touch(page, url, args):
    y = PORTRAIT_TRACK[1]

    def moved_by(gesture):
        # Each gesture in a fresh race, right after the tap: the page runs in
        # real time, and further on the track turns, climbs and jumps move
        # the hero's world x by themselves.
        open_game(page, url, "level=1")
        page.tap(*PORTRAIT_TRACK)
        wait_frames(page, 30)  # half a second in: the same stretch of track for every gesture
        before = hero_x(page)
        gesture()
        wait_frames(page, 5)
        return hero_x(page) - before

    right = moved_by(lambda: page.swipe((95, y), (295, y)))
    check(right > 0.3, f"a swipe to the right moves the hero right ({right:+.2f})")
    left = moved_by(lambda: page.swipe((295, y), (95, y)))
    check(left < -0.3, f"a swipe to the left moves it left ({left:+.2f})")
    mouse = moved_by(lambda: page.drag((95, y), (295, y)))
    check(mouse > 0.3, f"a mouse drag steers as a finger does ({mouse:+.2f})")
    # A finger already down steers; a second one that swipes does not, and
    # neither does it when the first lifts before it. The first rests clear of
    # the buttons and far from where the second ends, so that a jump by the
    # distance between them would show as plainly as a steer.
    rest = [(370, y + 40, 1)]
    second = moved_by(lambda: page.swipe((345, y), (95, y), finger=2, others=rest))
    check(abs(second) < 0.1, f"a second finger's swipe does not steer ({second:+.2f})")
    second = moved_by(lambda: page.swipe((345, y), (95, y), finger=2, others=rest, lift_others_first=True))
    check(abs(second) < 0.1, f"nor does the hero jump when the first finger lifts before it ({second:+.2f})")
    # Two fingers are a pinch to the browser, unless the page keeps them for itself.
    scale = page.evaluate("visualViewport.scale")
    check(scale == 1, f"nor does a second finger zoom the page (scale {scale})")


def case_race(page, url, args):
    level = str(args.level)
    native, _, status = native_result(args.native, "--headless", "--autoplay", "--quiet", "--level", level)
    check(status == 0 and native, f"the native race of level {level}: {native[-1] if native else '(nothing)'}")
    started = time.monotonic()
    open_game(page, url, f"headless=1&autoplay=1&level={level}")
    page.wait_for("citydash.done", RACE_SECONDS, "the race to end")
    seconds = time.monotonic() - started
    line = page.wait_for_console(r"^YOU (WIN|LOSE)\b.*", 5).group(0)
    check(line == native[-1], f"the browser's race ends as the native one: {line} ({seconds:.1f} s)")
    check(page.evaluate("citydash.exitCode") == 0, "with exit status 0")
    # scripts/bench-web counts the race frames from the page's own frame times.
    frames, times = page.evaluate("[citydash.frame, citydash.frameTimes]")
    check(isinstance(times, list) and len(times) == frames and all(t >= 0 for t in times),
          f"the page kept the time of each of its {frames} frames")


SETTINGS = "/data/settings.txt"


def read_data_file(page, path):
    """A file of the page's data folder, or None."""
    return page.evaluate(f"citydash.readFile({path!r})")


def best_time_line(settings_text):
    lines = [line.strip() for line in (settings_text or "").splitlines() if '"BestTime1"' in line]
    return lines[0] if lines else None


def case_storage(page, url, args):
    # What the native game stores for the same race.
    with tempfile.TemporaryDirectory() as data:
        native_result(args.native, "--headless", "--autoplay", "--quiet", "--level", "1", "--data-dir", data)
        try:
            with open(os.path.join(data, "settings.txt")) as f:
                native = best_time_line(f.read())
        except FileNotFoundError:
            native = None
    check(native, f"the native race stores its best time: {native}")
    # A fresh profile has no best time; a race won in the page stores one.
    open_game(page, url, "level=1")
    check(best_time_line(read_data_file(page, SETTINGS)) is None, "a fresh browser profile has no best time")
    open_game(page, url, "headless=1&autoplay=1&level=1")
    page.wait_for("citydash.done", RACE_SECONDS, "the race to end")
    page.wait_for_console(r"^YOU WIN\b", 5)
    # The store is synced after each save, asynchronously: a player who
    # closes the tab a moment after the finish keeps the time.
    page.pump(0.5)
    open_game(page, url, "level=1")
    kept = best_time_line(read_data_file(page, SETTINGS))
    check(kept == native, f"the page opened again has the best time the native game stores: {kept}")
    page.reload(timeout=LOAD_SECONDS)
    page.wait_for("window.citydash && citydash.ready", LOAD_SECONDS, "the game to start after a reload")
    check(best_time_line(read_data_file(page, SETTINGS)) == native, "and so has the page reloaded")


# A bad parameter, the native arguments it stands for (None when it has
# none: a parameter that the command line does not know), and a word the
# message must name.
BAD_PARAMETERS = [
    ("level=abc", ["--level", "abc"], "abc"),
    ("dt=5", ["--dt", "5"], "dt"),
    ("headless=1&level=9", ["--headless", "--level", "9"], "9"),
    ("jump=high", None, "jump"),
]


def native_reason(native, arguments):
    _, errors, status = native_result(native, "--quiet", *arguments)
    if status != 2 or not errors:
        raise Failure(f"citydash {' '.join(arguments)} was expected to refuse to start")
    return errors[-1].removeprefix("citydash: ").removesuffix(" (see --help)")


def case_bad_parameter(page, url, args):
    for query, arguments, word in BAD_PARAMETERS:
        page.goto(url + "?" + query, timeout=LOAD_SECONDS)
        page.wait_for("window.citydash && citydash.error", LOAD_SECONDS, f"?{query} to be refused")
        shown = page.evaluate("(() => { const e = document.getElementById('error');"
                              " const r = e && e.getBoundingClientRect();"
                              " return e && getComputedStyle(e).display !== 'none' && r.width > 0 && r.height > 0"
                              " && r.bottom > 0 && r.top < innerHeight ? e.textContent : null; })()")
        check(shown and word in shown, f"?{query} shows its error on the page: {shown!r}")
        if arguments is not None:
            reason = native_reason(args.native, arguments)
            check(reason in shown, f"the native game's reason: {reason!r}")
        page.wait_for_console(r"^citydash: error: ", 5)


CASES = {
    "page": case_page,
    "touch": case_touch,
    "race": case_race,
    "storage": case_storage,
    "bad-parameter": case_bad_parameter,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--level", type=int, default=1, help="the level of the race case")
    parser.add_argument("--web-dir", required=True, help="the web build (build/web)")
    parser.add_argument("--native", required=True, help="the native game binary")
    parser.add_argument("--browser", help="headless Chromium (default: $CITYDASH_CHROMIUM or one on PATH)")
    parser.add_argument("--out", default=".", help="folder for the screenshots taken")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.web_dir, "index.html")):
        print(f"skipped: no web build in {args.web_dir} (scripts/build-web makes it)")
        return SKIP
    if devtools is None:
        print(f"skipped: {DEVTOOLS_MISSING} (scripts/setup web installs python3-websocket)")
        return SKIP
    if not devtools.find_browser(args.browser):
        print("skipped: no headless Chromium (scripts/setup web installs chromium-headless-shell)")
        return SKIP
    os.makedirs(args.out, exist_ok=True)
    with webserve.Server(args.web_dir) as server, devtools.Browser(args.browser) as browser:
        page = browser.new_page(devtools.PORTRAIT)
        try:
            CASES[args.case](page, server.url, args)
        except Failure as failure:
            print(f"FAILED: {failure}\n--- the page's console ---\n{page.console_tail()}")
            return 1
        except (devtools.PageError, TimeoutError) as error:
            print(f"FAILED: {error}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

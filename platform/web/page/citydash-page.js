// The page around the game: turns the address's parameters into the game's
// command line, shows the loading bar, keeps the data folder in IndexedDB,
// and gives tests window.citydash (docs/web.md). Loaded before citydash.js,
// which reads the Module set up here.
'use strict';

(function () {
  // The command line's flags; every other parameter is an option with a value.
  const FLAGS = ['headless', 'offscreen', 'autoplay', 'quiet', 'ghost', 'watch-assets', 'no-watch-assets'];
  // Where the page keeps what it hands the game.
  const DATA = '/data';
  const TRACE = '/tmp/trace.jsonl';
  // Canvas pixels per CSS pixel at most: past 2 a phone pays in frame rate for
  // detail nobody sees.
  const MAX_PIXEL_RATIO = 2;
  // A run without a display keeps each frame's time, up to this many frames
  // (a headless race is under 2,000; its cap is 36,000).
  const FRAME_TIMES_KEPT = 36000;

  const page = {
    ready: false,
    frame: 0,
    lines: [],
    lastLine: null,
    errors: [],
    error: null,
    done: false,
    exitCode: null,
    running: false,
    storageError: null,
    startedAt: null,  // performance.now() when the frame loop started, and when the run ended
    endedAt: null,
    frameTimes: null,  // a run without a display: each frame's milliseconds, in order
    frameTimesKept: FRAME_TIMES_KEPT,
    heroX() {
      const p = page.watch('Hero');
      return p ? p[0] : null;
    },
    watch(name) {
      if (!Module.calledRun) return null;
      const out = Module._malloc(12);
      try {
        const found = Module.ccall('cd_web_watch', 'boolean', ['string', 'number'], [name, out]);
        if (!found) return null;
        return Array.from(Module.HEAPF32.subarray(out >> 2, (out >> 2) + 3));
      } finally {
        Module._free(out);
      }
    },
    readFile(path) {
      try {
        return Module.FS.readFile(path, { encoding: 'utf8' });
      } catch (e) {
        return null;
      }
    },
    // The newest race recording of the data folder, offered as a download.
    downloadLastRace() {
      const folder = DATA + '/citydash/replays';
      let names;
      try {
        names = Module.FS.readdir(folder).filter((n) => n.endsWith('.cdreplay') && !n.startsWith('best-'));
      } catch (e) {
        return null;
      }
      if (names.length === 0) return null;
      names.sort();  // race-DATE-TIME: the newest last
      const name = names[names.length - 1];
      const blob = new Blob([Module.FS.readFile(folder + '/' + name)], { type: 'application/octet-stream' });
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      a.click();
      return name;
    },
  };
  window.citydash = page;

  function showError(text) {
    page.error = text;
    const box = document.getElementById('error');
    box.textContent = text;
    box.style.display = 'block';
    document.getElementById('loading').style.display = 'none';
    console.error('citydash: error: ' + text);
  }

  // The game's command line from the address: ?level=2&autoplay=1 is
  // --level 2 --autoplay. A bad flag value is refused here; everything else
  // the game's own parser checks, with its own messages.
  function commandLine(search) {
    const args = [];
    for (const [key, value] of new URLSearchParams(search)) {
      if (FLAGS.includes(key)) {
        if (value === '' || value === '1') args.push('--' + key);
        else if (value !== '0') throw new Error(`?${key}= takes 1 or 0, not '${value}'`);
      } else if (key === 'trace') {
        // The trace goes to a file of the page's memory; citydash.readFile reads it.
        if (value === '' || value === '1') args.push('--trace', TRACE);
        else if (value !== '0') throw new Error(`?trace= takes 1 or 0, not '${value}'`);
      } else {
        args.push('--' + key, value);
      }
    }
    return args;
  }

  // The canvas has as many pixels as the screen, up to MAX_PIXEL_RATIO per
  // CSS pixel: the window reads the ratio from here.
  const realPixelRatio = window.devicePixelRatio || 1;
  Object.defineProperty(window, 'devicePixelRatio', {
    get: () => Math.min(realPixelRatio, MAX_PIXEL_RATIO),
    configurable: true,
  });

  // The window's size in CSS pixels (the canvas fills the page, and follows
  // it when it turns), and the safe area from the browser's
  // env(safe-area-inset-*), unless the address sets them.
  function screenArgs(args) {
    const width = window.innerWidth;
    const height = window.innerHeight;
    const out = [];
    if (!args.includes('--data-dir')) out.push('--data-dir', DATA);
    // A headless run has no screen: it keeps the native default size, so that
    // it plays exactly as the native headless run does.
    if (args.includes('--headless')) return out;
    if (!args.includes('--width')) out.push('--width', String(width));
    if (!args.includes('--height')) out.push('--height', String(height));
    if (!args.includes('--safe-area')) {
      const probe = document.getElementById('safe-area');
      const style = getComputedStyle(probe);
      const inset = (side) => parseFloat(style['padding' + side]) || 0;
      const [top, right, bottom, left] = ['Top', 'Right', 'Bottom', 'Left'].map(inset);
      if (top || right || bottom || left) {
        // In CSS pixels, as the size is (the game scales both to the canvas's
        // pixels), and from the bottom-left, as the game's rectangles are.
        const area = [left, bottom, width - left - right, height - top - bottom];
        out.push('--safe-area', area.map((v) => Math.round(v)).join(','));
      }
    }
    return out;
  }

  let args;
  try {
    args = commandLine(window.location.search);
  } catch (e) {
    args = null;
    showError(e.message);
  }
  if (args && (args.includes('--headless') || args.includes('--offscreen'))) page.frameTimes = [];

  // One write-out of the data folder at a time; a save during one asks for
  // another after it.
  let syncing = false;
  let syncAgain = false;
  function syncOut() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) storageFailed('cannot save to IndexedDB', err);
      if (syncAgain) {
        syncAgain = false;
        syncOut();
      }
    });
  }
  function storageFailed(what, err) {
    if (page.storageError) return;
    page.storageError = `${what} (${err && (err.message || err.name || err.errno || err)})`;
    console.warn('citydash: storage: ' + page.storageError + '; the game goes on without keeping its data');
  }

  function setProgress(fraction) {
    const bar = document.querySelector('#loading .track > div');
    if (bar) bar.style.width = Math.round(fraction * 100) + '%';
  }

  // A hidden tab runs no frames: the game hears of it at once (SDL has queued
  // the window's hidden or shown event by the time this runs) and pauses as on
  // a lost focus.
  document.addEventListener('visibilitychange', () => {
    setTimeout(() => {
      if (page.running) Module._cd_web_pump_events();
    }, 0);
  });

  window.Module = {
    canvas: document.getElementById('canvas'),
    print(line) {
      page.lines.push(line);
      page.lastLine = line;
      console.log(line);
    },
    printErr(line) {
      page.errors.push(line);
      console.error(line);
    },
    // Emscripten reports the data package's download as "... (done/total)".
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m && Number(m[2]) > 0) setProgress(Number(m[1]) / Number(m[2]));
    },
    preRun: [
      () => {
        const FS = Module.FS;
        Module.ENV.CITYDASH_ASSETS = '/game/assets';
        Module.ENV.CITYDASH_SOUNDS = '/game/sounds';
        FS.mkdir(DATA);
        try {
          FS.mount(Module.IDBFS, {}, DATA);
        } catch (e) {
          storageFailed('cannot open IndexedDB', e);
          return;
        }
        Module.addRunDependency('citydash-data');
        FS.syncfs(true, (err) => {
          if (err) storageFailed('cannot read IndexedDB', err);
          Module.removeRunDependency('citydash-data');
        });
      },
    ],
    onRuntimeInitialized() {
      setProgress(1);
      document.getElementById('loading').style.display = 'none';
      if (!args) return;
      const argv = args.concat(screenArgs(args));
      const status = Module.callMain(argv);
      // main returned without starting its loop: a refused command line, or
      // a start that failed.
      if (!page.running && !page.done) Module.citydashExited(status === undefined ? 0 : status);
    },
    citydashSaved: syncOut,
    citydashStarted() {
      page.running = true;
      page.startedAt = performance.now();
    },
    citydashExited(status) {
      page.endedAt = performance.now();
      page.done = true;
      page.exitCode = status;
      page.running = false;
      if (status === 0) return;
      // The game's own reasons start with its name; the log's lines around them are not the error.
      const reasons = page.errors.filter((line) => line.startsWith('citydash: '));
      showError((reasons.length ? reasons : page.errors).join('\n') || `the game stopped with status ${status}`);
    },
    citydash: page,
  };
})();

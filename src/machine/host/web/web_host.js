// The page's side of the web host (loaded before the program): the browser's
// keys and mouse turned into PC input and queued for the program's polls, the
// picture put into the canvas, the speaker as a square wave through Web Audio.
//
// The page sets Module.canvas before loading the program, may hand keys over
// with Module.LumaHost.handOver([[character, scan], ...]) before the user's first
// (Module.LumaHost.typedKeys(text, most) gives those of a text), and is told of
// the end through Module.onLumaplotEnd(status). A paste types the clipboard's text.
// The program's services: the address is the page's own (its part after '#'),
// set in place in the history; the text to copy and a notice for the user go to
// Module.onLumaplotCopyText(text) and Module.onLumaplotNotice(text); Ctrl-Insert
// asks the page to copy it (Module.onLumaplotCopy(text)).
(function () {
  'use strict';
  // The PC's keys, the typed-text rule and the pointer's fraction are the
  // program's own (machine/host/keys.cpp, exported by web_host.cpp), as in every host.
  function loaded() { return Module.asm !== undefined; }

  // What a key-down gives: {keys: [[character, scan], ...], screenshot, paste,
  // fullScreen, hostKey (the browser's own key), copy}; `e` has a KeyboardEvent's fields.
  var Modifiers = [['shiftKey', 1], ['ctrlKey', 2], ['altKey', 4], ['metaKey', 16], ['repeat', 32]];
  function keyDown(e) {
    stringToUTF8(String(e.key), Module._WebKeyName(0), 64);
    stringToUTF8(String(e.code), Module._WebKeyName(1), 64);
    var modifiers = 0;
    Modifiers.forEach(function (m) { if (e[m[0]]) modifiers |= m[1]; });
    if (e.getModifierState && e.getModifierState('AltGraph')) modifiers |= 8;
    var got = Module._WebKeyDown(modifiers);
    var words = Module._WebKeyWords() >> 1;
    var keys = [];
    for (var i = 0; i < (got & 255); ++i) keys.push([HEAPU16[words + i] & 255, HEAPU16[words + i] >> 8]);
    return {keys: keys, screenshot: (got & 256) !== 0, paste: (got & 512) !== 0, fullScreen: (got & 1024) !== 0,
            hostKey: (got & 2048) !== 0, copy: (got & 4096) !== 0};
  }

  // The keys that typing `text` gives, at most `most` of them: printable ASCII as
  // it is, any other character as '?', controls left out.
  function typedKeys(text, most) {
    var keys = [];
    for (var c of String(text)) {
      if (keys.length >= most) break;
      var word = Module._WebTypedKey(c.codePointAt(0));
      if (word >= 0) keys.push([word & 255, word >> 8]);
    }
    return keys;
  }
  // The most keys one paste types, as in the window.
  var PasteLimit = 1024;

  // A point of the canvas as the mouse driver takes it: the pixel under it as a
  // fraction 0 (the first) .. 1 (the last); outside the picture the nearest edge.
  function fraction(p, length, pixels) { return Module._WebPointerFraction(p, length, pixels); }

  var host = {
    handedOver: [],  // [1, character, scan] the page's keys, before the user's
    events: [],      // [kind, a, b, c] the user's input (see web_host.cpp)
    wake: null,
    buttons: 0,
    audio: null,
    oscillator: null,
    hz: 0,
    context: null,
    running: true,
    early: [],       // what the user did while the program was loading, each a function to run when it has
    shots: 0,
    shown: false,    // the first picture has been shown
    real: null,      // {x, y}: the pointer's last place over the canvas, as fractions
    placed: null,    // {x, y, fx, fy}: where the pointer stood when the program set fx, fy

    handOver: function (keys) {
      keys.forEach(function (k) { host.handedOver.push([1, k[0], k[1]]); });
      host.wakeUp();
    },
    push: function (event) {
      if (!host.running) return;
      host.events.push(event);
      host.wakeUp();
    },
    wakeUp: function () {
      var w = host.wake;
      host.wake = null;
      if (w) w();
    },
    next: function (handedOver, out) {
      var q = handedOver ? host.handedOver : host.events;
      if (q.length === 0) return 0;
      var e = q.shift();
      HEAPF64[(out >> 3)] = e[1];
      HEAPF64[(out >> 3) + 1] = e[2];
      HEAPF64[(out >> 3) + 2] = e.length > 3 ? e[3] : 0;
      return e[0];
    },
    // The program waits for input and has taken everything queued (for tests).
    idle: function () {
      return host.wake !== null && host.events.length === 0 && host.handedOver.length === 0;
    },
    waitForInput: function (ms) {
      if (host.stopped) return new Promise(function () {});
      if (host.events.length > 0) return Promise.resolve();
      return new Promise(function (resolve) {
        var timer = setTimeout(function () { host.wake = null; resolve(); }, ms);
        host.wake = function () { clearTimeout(timer); resolve(); };
      });
    },

    open: function (width, height) {
      var canvas = Module.canvas;
      canvas.width = width;
      canvas.height = height;
      host.context = canvas.getContext('2d', {alpha: false});
    },
    // Rows top .. top + rows - 1 of the picture at rgba (width x height, 4 bytes a pixel).
    show: function (rgba, width, height, top, rows) {
      if (!host.context) return;
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      host.context.putImageData(new ImageData(pixels, width, height), 0, 0, 0, top, width, rows);
      if (!host.shown) {
        host.shown = true;
        if (Module.onLumaplotFirstFrame) Module.onLumaplotFirstFrame();
      }
    },

    // The speaker: browsers let a page sound only after the user's first key or click.
    startAudio: function () {
      if (host.audio || host.stopped || typeof AudioContext === 'undefined') return;
      host.audio = new AudioContext();
      host.gain = host.audio.createGain();
      host.gain.gain.value = 0.05;
      host.gain.connect(host.audio.destination);
      host.tone(host.hz);
    },
    tone: function (hz) {
      host.hz = hz;
      if (!host.audio) return;
      if (hz > 0) {
        if (!host.oscillator) {
          host.oscillator = host.audio.createOscillator();
          host.oscillator.type = 'square';
          host.oscillator.connect(host.gain);
          host.oscillator.start();
        }
        host.oscillator.frequency.setValueAtTime(hz, host.audio.currentTime);
      } else if (host.oscillator) {
        host.oscillator.stop();
        host.oscillator.disconnect();
        host.oscillator = null;
      }
    },

    screenshot: function () {
      var canvas = Module.canvas;
      if (!canvas.toBlob) return;
      canvas.toBlob(function (blob) {
        if (!blob) return;
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = 'lumaplot-' + String(++host.shots).padStart(3, '0') + '.png';
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
      }, 'image/png');
    },

    // The page's address after '#', and set in place (the history keeps one entry, nothing reloads).
    address: function () {
      return location.hash.replace(/^#/, '');
    },
    setAddress: function (fragment) {
      var url = location.pathname + location.search + (fragment ? '#' + fragment : '');
      if (url !== location.pathname + location.search + location.hash) history.replaceState(history.state, '', url);
    },
    copyText: '',
    setCopyText: function (text) {
      host.copyText = text;
      if (Module.onLumaplotCopyText) Module.onLumaplotCopyText(text);
    },
    notice: function (text) {
      if (Module.onLumaplotNotice) Module.onLumaplotNotice(text);
    },

    ended: function (status) {
      host.running = false;
      host.events = [];
      host.handedOver = [];
      if (Module.onLumaplotEnd && !host.stopped) Module.onLumaplotEnd(status);
    },

    // The page starts another program in this one's place: this one takes no
    // more input, shows and sounds nothing, lets go of its listeners, and stays
    // in its next wait for good (nothing is left to wake it, and nothing holds it).
    stopped: false,
    listening: typeof AbortController !== 'undefined' ? new AbortController() : null,
    stop: function () {
      host.stopped = true;
      host.running = false;
      host.events = [];
      host.handedOver = [];
      host.wake = null;
      host.context = null;
      host.tone(0);
      if (host.audio) host.audio.close();
      host.audio = null;
      if (host.listening) host.listening.abort();
    },

    // The program set the driver's position. A page cannot move the system's
    // pointer, so the pointer's movements are reported from there on as moving
    // the set position: at the place where the pointer stood, the set fractions
    // themselves; elsewhere shifted by the same amount, until the pointer leaves
    // the canvas.
    pointerSet: function (fx, fy) {
      host.events = host.events.filter(function (e) { return e[0] !== 2; });  // older than the set position
      host.placed = host.real ? {x: host.real.x, y: host.real.y, fx: fx, fy: fy} : null;
    },
    mouse: function (kind, e) {
      var canvas = Module.canvas;
      var r = canvas.getBoundingClientRect();
      var x = fraction(e.clientX - r.left, r.width, canvas.width);
      var y = fraction(e.clientY - r.top, r.height, canvas.height);
      host.real = {x: x, y: y};
      var p = host.placed;
      if (p) {
        x = x === p.x ? p.fx : Math.min(Math.max(x + p.fx - p.x, 0), 1);
        y = y === p.y ? p.fy : Math.min(Math.max(y + p.fy - p.y, 0), 1);
      }
      host.push([kind, host.buttons, x, y]);
    },
    left: function () {
      host.real = null;
      host.placed = null;
    },
  };
  host.keyDown = keyDown;
  host.typedKeys = typedKeys;
  Module.LumaHost = host;
  // The program is loaded (and about to start): what the user did meanwhile reaches it now.
  Module.preRun = [].concat(Module.preRun || [], [function () {
    host.early.splice(0).forEach(function (f) { f(); });
  }]);

  // A key going down: its PC keys queued; `take` keeps the key from the browser.
  function pressed(e, take) {
    var got = keyDown(e);
    if (got.paste || got.hostKey) return;  // the browser's: its paste, its reload ...
    if (got.copy) {  // Ctrl-Insert: the text to copy, as the page copies it
      take();
      if (Module.onLumaplotCopy) Module.onLumaplotCopy(host.copyText);
      return;
    }
    var text = got.keys.length === 0 && !got.screenshot && !got.fullScreen && !e.altKey && e.key.length === 1;
    take();
    host.startAudio();
    if (got.screenshot) host.screenshot();
    // A key that types a character: the character the browser names it by.
    var keys = text ? typedKeys(e.key, 1) : got.keys;
    keys.forEach(function (k) { host.push([1, k[0], k[1]]); });
  }

  // A listener of this program's, let go of when it stops.
  function listen(target, type, handler, options) {
    var o = Object.assign({}, options || {});
    if (host.listening) o.signal = host.listening.signal;
    target.addEventListener(type, handler, o);
  }

  function attach() {
    var canvas = Module.canvas;
    listen(window, 'keydown', function (e) {
      if (!host.running) return;
      if (loaded()) {
        pressed(e, function () { e.preventDefault(); });
      } else if (!e.ctrlKey && !e.metaKey) {
        // The program is still loading: the key waits for it.
        e.preventDefault();
        var copy = {key: e.key, code: e.code, shiftKey: e.shiftKey, ctrlKey: false, altKey: e.altKey, metaKey: false,
                    repeat: e.repeat, altGraph: e.getModifierState && e.getModifierState('AltGraph')};
        copy.getModifierState = function (m) { return m === 'AltGraph' && copy.altGraph; };
        host.early.push(function () { pressed(copy, function () {}); });
      }
    });
    // Ctrl-V or Shift-Insert: the clipboard's text typed in as key presses.
    listen(window, 'paste', function (e) {
      if (!host.running || !e.clipboardData) return;
      e.preventDefault();
      host.startAudio();
      typedKeys(e.clipboardData.getData('text/plain'), PasteLimit).forEach(function (k) {
        host.push([1, k[0], k[1]]);
      });
    });
    function bit(button) { return button === 0 ? 1 : button === 2 ? 2 : 0; }
    listen(canvas, 'mousedown', function (e) {
      var b = bit(e.button);
      host.startAudio();
      if (b === 0) return;
      e.preventDefault();
      host.buttons |= b;
      host.mouse(3, e);
    });
    listen(window, 'mouseup', function (e) {
      var b = bit(e.button);
      if ((host.buttons & b) === 0) return;
      host.buttons &= ~b;
      host.mouse(3, e);
    });
    listen(window, 'mousemove', function (e) {
      if (e.target === canvas || host.buttons !== 0) host.mouse(2, e);
    });
    listen(canvas, 'mouseleave', function () { if (host.buttons === 0) host.left(); });
    listen(canvas, 'contextmenu', function (e) { e.preventDefault(); });
  }
  if (typeof window !== 'undefined') {
    // The program's end (exit, as on Alt-Q) unwinds the program's stack as the
    // runtime's ExitStatus; when the program had been waiting for input it
    // surfaces in the browser's callback. It is the end the host was told of,
    // not an error of the page.
    var ended = function (e) {
      var what = e.reason !== undefined ? e.reason : e.error;
      if (what instanceof ExitStatus) e.preventDefault();
    };
    listen(window, 'error', ended);
    listen(window, 'unhandledrejection', ended);
    if (Module.canvas) attach();
    else listen(window, 'DOMContentLoaded', attach);
  }
})();

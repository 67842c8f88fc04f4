// The page's side of the web host (loaded before the program): the browser's
// keys and mouse turned into PC input and queued for the program's polls, the
// picture put into the canvas, the speaker as a square wave through Web Audio.
//
// The page sets, before loading the program, Module.canvas, Module.typing (a
// textarea: the program has the keyboard while it has the focus) and
// Module.keyRow (buttons for PC keys, optional); it may hand keys over with
// Module.LumaHost.handOver([[character, scan], ...]) before the user's first
// (Module.LumaHost.typedKeys(text, most) gives those of a text), and is told of
// the end through Module.onEnd(status). A paste types the clipboard's text.
// The program's services: the address is the page's own (its part after '#'),
// set in place in the history; the text to copy and a notice for the user go to
// Module.onCopyText(text) and Module.onNotice(text); Ctrl-Insert
// asks the page to copy it (Module.onCopy(text)).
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
    events: [],      // [kind, a, b, c, d] the user's input (see web_host.cpp)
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
    fieldShown: false,   // the text field is shown, to raise the system's keyboard
    touchDevice: false,  // a device without a keyboard of its own: the field is always shown
    keyboardUp: false,   // the field is shown with the focus: the system's keyboard is up
    real: null,      // {x, y}: the pointer's last place over the canvas, as fractions
    placed: null,    // {x, fx, y, fy}: where the pointer stood (null: no shift) when the program set fx, fy
    reported: null,  // {x, y}: the place last reported to the driver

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
      HEAPF64[(out >> 3) + 3] = e.length > 4 ? e[4] : 0;
      return e[0];
    },
    // The program waits for input and has taken everything queued (for tests).
    idle: function () {
      return host.wake !== null && host.events.length === 0 && host.handedOver.length === 0;
    },
    // The program's two waits: for input (at most ms), and a delay. A stopped
    // program's wait never ends: its timer is the one stop() clears.
    timer: null,
    waitForInput: function (ms) {
      if (host.events.length > 0 && !host.stopped) return Promise.resolve();
      return host.sleep(ms, function (resolve) {
        host.wake = function () {
          clearTimeout(host.timer);
          resolve();
        };
      });
    },
    sleep: function (ms, woken) {
      return new Promise(function (resolve) {
        if (host.stopped) return;
        host.timer = setTimeout(function () {
          host.wake = null;
          resolve();
        }, ms);
        if (woken) woken(resolve);
      });
    },

    open: function (width, height) {
      if (host.stopped) return;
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
        if (Module.onFirstFrame) Module.onFirstFrame();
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

    pictureName: 'screen',  // saved pictures: NAME-001.png, ... (the machine's configuration names it)
    screenshot: function () {
      var canvas = Module.canvas;
      if (!canvas.toBlob) return;
      canvas.toBlob(function (blob) {
        if (!blob) return;
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = host.pictureName + '-' + String(++host.shots).padStart(3, '0') + '.png';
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
      if (host.stopped || fragment === host.address()) return;
      history.replaceState(history.state, '', location.pathname + location.search + (fragment ? '#' + fragment : ''));
    },
    copyText: '',
    setCopyText: function (text) {
      if (host.stopped) return;
      host.copyText = text;
      if (Module.onCopyText) Module.onCopyText(text);
    },
    notice: function (text) {
      if (Module.onNotice && !host.stopped) Module.onNotice(text);
    },

    ended: function (status) {
      host.running = false;
      host.events = [];
      host.handedOver = [];
      if (Module.onEnd && !host.stopped) Module.onEnd(status);
    },

    // The page starts another program in this one's place: this one takes no
    // more input, shows, sounds and tells the page nothing (its address, its
    // text to copy, its notices), lets go of its listeners, and stays in the
    // wait it is in for good (nothing is left to wake it, and nothing holds it).
    stopped: false,
    listening: typeof AbortController !== 'undefined' ? new AbortController() : null,
    stop: function () {
      host.stopped = true;
      host.running = false;
      host.events = [];
      host.handedOver = [];
      host.wake = null;
      clearTimeout(host.timer);
      host.context = null;
      host.tone(0);
      if (host.audio) host.audio.close();
      host.audio = null;
      if (host.listening) host.listening.abort();
    },

    // The program set the driver's position. A page cannot move the system's
    // pointer, so a mouse's movements are reported from there on as moving the
    // set position: at the place where the pointer stood, the set fraction
    // itself; elsewhere shifted by the same amount, until the pointer leaves the
    // canvas. A set that only answers the place last reported (the driver's
    // units round it by up to a pixel, as after every pick) changes nothing:
    // the shift is that of the last set the program made of its own, never a
    // sum of roundings. A finger or a pen is always taken where it is.
    pointerSet: function (fx, fy) {
      host.events = host.events.filter(function (e) { return e[0] !== 2; });  // older than the set position
      var canvas = Module.canvas, real = host.real, was = host.reported;
      if (!real) {
        host.placed = null;
        return;
      }
      var p = host.placed || {x: null, fx: 0, y: null, fy: 0};
      var answers = function (f, reported, pixels) { return Math.abs(f - reported) * (pixels - 1) < 1.5; };
      if (!was || !answers(fx, was.x, canvas.width)) p = {x: real.x, fx: fx, y: p.y, fy: p.fy};
      if (!was || !answers(fy, was.y, canvas.height)) p = {x: p.x, fx: p.fx, y: real.y, fy: fy};
      host.placed = p;
    },
    mouse: function (kind, e) {
      var canvas = Module.canvas;
      var r = canvas.getBoundingClientRect();
      var x = fraction(e.clientX - r.left, r.width, canvas.width);
      var y = fraction(e.clientY - r.top, r.height, canvas.height);
      host.real = {x: x, y: y};
      var p = host.placed;
      var shift = function (v, at, f) { return at === null ? v : v === at ? f : Math.min(Math.max(v + f - at, 0), 1); };
      if (p && e.pointerType === 'mouse') {
        x = shift(x, p.x, p.fx);
        y = shift(y, p.y, p.fy);
      }
      host.reported = {x: x, y: y};
      host.push([kind, host.buttons, x, y, e.pointerType === 'mouse' ? 0 : 1]);
    },
    left: function () {
      host.real = null;
      host.placed = null;
      host.reported = null;
    },
  };
  host.keyDown = keyDown;
  host.typedKeys = typedKeys;
  Module.LumaHost = host;

  // The program built for browsers that can suspend WebAssembly (JSPI; its
  // waits are plain JavaScript functions): its two waits suspend it until
  // their promise settles, and main runs so that it can be suspended.
  if (typeof WebSleep === 'function' && typeof WebWaitForInput === 'function') {
    var instantiate = Module.instantiateWasm || function (imports, receive) {
      WebAssembly.instantiateStreaming(fetch(wasmBinaryFile), imports).then(function (r) { receive(r.instance, r.module); });
      return {};
    };
    Module.instantiateWasm = function (imports, receive) {
      Object.keys(imports).forEach(function (m) {
        Object.keys(imports[m]).forEach(function (k) {
          var f = imports[m][k];
          if (f === WebWaitForInput || f === WebSleep) imports[m][k] = new WebAssembly.Suspending(f);
        });
      });
      return instantiate(imports, function (instance, module) {
        var exports = Object.assign({}, instance.exports, {main: WebAssembly.promising(instance.exports.main)});
        receive({exports: exports}, module);
      });
    };
  }
  // The program is loaded (and about to start): what the user did meanwhile reaches it now.
  Module.preRun = [].concat(Module.preRun || [], [function () {
    host.early.splice(0).forEach(function (f) { f(); });
  }]);

  // A listener of this program's, let go of when it stops.
  function listen(target, type, handler, options) {
    var o = Object.assign({}, options || {});
    if (host.listening) o.signal = host.listening.signal;
    target.addEventListener(type, handler, o);
  }

  // ---- the keyboard: the program has it while its text field has the focus

  // The page's own keys, which never reach the program: Tab moves the focus on, F5 reloads.
  function pageKey(e) { return (e.key === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey) || e.key === 'F5'; }

  // Runs f now, or once the program has loaded when it has not yet.
  function whenLoaded(f) {
    if (loaded()) f();
    else host.early.push(f);
  }

  function pushKeys(keys) {
    host.startAudio();
    keys.forEach(function (k) { host.push([1, k[0], k[1]]); });
  }
  function typed(text) { pushKeys(typedKeys(text, PasteLimit)); }

  // A key going down (`e` a KeyboardEvent, or its fields): its PC keys queued. A
  // key that types a character gives nothing here: the field's text brings it.
  // Returns whether the browser should not act on the key.
  function pressed(e) {
    var got = keyDown(e);
    if (got.paste || got.hostKey) return false;  // the browser's: its paste, its reload ...
    if (got.copy) {  // Ctrl-Insert: the text to copy, as the page copies it
      if (Module.onCopy) Module.onCopy(host.copyText);
      return true;
    }
    if (got.screenshot) host.screenshot();
    pushKeys(got.keys);
    return got.keys.length > 0 || got.screenshot || got.fullScreen;
  }

  // The fields of a key-down, kept for when the program has loaded.
  function keyCopy(e) {
    var altGraph = !!(e.getModifierState && e.getModifierState('AltGraph'));
    return {key: e.key, code: e.code, shiftKey: e.shiftKey, ctrlKey: e.ctrlKey, altKey: e.altKey, metaKey: e.metaKey,
            repeat: e.repeat, getModifierState: function (m) { return m === 'AltGraph' && altGraph; }};
  }

  // Whether the text field is shown (a device without a keyboard of its own,
  // or the user asked with the Keyboard button): then it raises the system's
  // keyboard. Hidden, it still takes the keys while the program has the focus.
  function showField(shown) {
    var field = Module.typing;
    host.fieldShown = shown;
    field.classList.toggle('shown', shown);
    document.documentElement.classList.toggle('typing', shown);  // the page shows the PC's keys with it
    field.inputMode = shown ? 'text' : 'none';
    var button = Module.keyRow && Module.keyRow.querySelector('[data-keyboard]');
    if (button) button.setAttribute('aria-pressed', String(shown));
  }

  function attachKeyboard(field) {
    var composing = false;
    listen(field, 'keydown', function (e) {
      if (!host.running || e.isComposing || e.keyCode === 229 || pageKey(e)) return;  // 229: the input method's
      if (loaded()) {
        if (pressed(e)) e.preventDefault();
        return;
      }
      // The program is still loading: the key waits for it (a character comes with the field's text).
      var copy = keyCopy(e);
      if (copy.key.length !== 1 && !copy.ctrlKey && !copy.metaKey) e.preventDefault();
      host.early.push(function () { pressed(copy); });
    });
    // What the field receives is typed into the program and taken out again: its
    // characters as the keys that type them, composed characters (dead keys,
    // input methods) once they are complete. The field keeps one invisible
    // character before the caret, so that a system keyboard's Backspace always
    // has something to delete, and says so (an empty field tells nothing).
    var Rest = '\u200b';
    var reset = function () {
      field.value = Rest;
      if (document.activeElement === field) field.setSelectionRange(1, 1);
    };
    var take = function () {
      var text = field.value, at = text.indexOf(Rest);
      if (at >= 0) text = text.slice(0, at) + text.slice(at + 1);
      reset();
      if (text !== '' && host.running) whenLoaded(function () { typed(text); });
    };
    reset();
    listen(field, 'focus', reset);
    listen(field, 'compositionstart', function () { composing = true; });
    listen(field, 'compositionend', function () {
      composing = false;
      take();
    });
    listen(field, 'input', function (e) { if (!composing && !e.isComposing) take(); });
    // A system keyboard that sends no key codes: Return and Backspace come as editing.
    listen(field, 'beforeinput', function (e) {
      if (composing || !host.running) return;
      var key = e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph' ? 'Enter'
              : e.inputType === 'deleteContentBackward' && (field.value === Rest || field.value === '') ? 'Backspace'
              : null;
      if (key === null) return;
      e.preventDefault();
      whenLoaded(function () { pressed({key: key, code: key}); });
    });
    // Ctrl-V or Shift-Insert: the clipboard's text typed in as key presses.
    listen(field, 'paste', function (e) {
      if (!host.running || !e.clipboardData) return;
      e.preventDefault();
      var text = e.clipboardData.getData('text/plain');
      whenLoaded(function () { typed(text); });
    });
    // The field shown has the system's keyboard while it has the focus.
    listen(field, 'focus', function () { host.keyboardUp = host.fieldShown; });
    listen(field, 'blur', function () { host.keyboardUp = false; });
    host.touchDevice = typeof matchMedia === 'function' && matchMedia('(hover: none) and (pointer: coarse)').matches;
    showField(host.touchDevice);
    // With a keyboard the program has the keys from the start; a phone raises its own only when asked.
    if (!host.touchDevice) field.focus({preventScroll: true});
  }

  // The row of the PC's keys a phone lacks: each button presses its key (by the
  // browser's names in data-key, data-code, data-alt); the Keyboard button
  // shows the text field and raises the system's keyboard.
  function attachKeyRow(row, field) {
    var keep = function (e) { e.preventDefault(); };  // a press leaves the focus (and the system's keyboard) where it is
    listen(row, 'pointerdown', keep);
    listen(row, 'mousedown', keep);
    listen(row, 'click', function (e) {
      var button = e.target.closest('button');
      if (!button || !row.contains(button)) return;
      if (button.hasAttribute('data-keyboard')) {
        if (host.keyboardUp) {
          // Off again: the system's keyboard goes down; on a desktop the keys still reach the program.
          host.keyboardUp = false;
          showField(host.touchDevice);
          if (host.touchDevice) field.blur();
        } else {
          showField(true);
          field.focus();
          host.keyboardUp = true;
        }
        return;
      }
      var key = button.getAttribute('data-key');
      if (key === null || !host.running) return;
      var press = {key: key, code: button.getAttribute('data-code') || key, altKey: button.hasAttribute('data-alt')};
      whenLoaded(function () { pressed(press); });
    });
  }

  // ---- the pointer: mouse, touch and pen alike

  function attachPointer(canvas, field) {
    function bit(button) { return button === 0 ? 1 : button === 2 ? 2 : 0; }
    listen(canvas, 'pointerdown', function (e) {
      if (!e.isPrimary) return;
      host.startAudio();
      // The program takes the keys; a finger on a phone leaves the system's keyboard as it is.
      if (e.pointerType === 'mouse' || !host.fieldShown) field.focus({preventScroll: true});
      var b = bit(e.button);
      if (b === 0 || !loaded()) return;
      e.preventDefault();
      if (canvas.setPointerCapture) canvas.setPointerCapture(e.pointerId);
      host.buttons |= b;
      host.mouse(3, e);
    });
    var up = function (e) {
      if (!e.isPrimary) return;
      var b = e.type === 'pointercancel' ? host.buttons : bit(e.button);
      if ((host.buttons & b) === 0) return;
      host.buttons &= ~b;
      host.mouse(3, e);
    };
    listen(canvas, 'pointerup', up);
    listen(canvas, 'pointercancel', up);
    listen(canvas, 'pointermove', function (e) { if (e.isPrimary && loaded()) host.mouse(2, e); });
    listen(canvas, 'pointerleave', function () { if (host.buttons === 0) host.left(); });
    listen(canvas, 'contextmenu', function (e) { e.preventDefault(); });
  }

  function attach() {
    var field = Module.typing;
    attachKeyboard(field);
    if (Module.keyRow) attachKeyRow(Module.keyRow, field);
    attachPointer(Module.canvas, field);
  }
  if (typeof window !== 'undefined') {
    // The program's end (exit, as on Alt-Q) unwinds the program's stack as the
    // runtime's ExitStatus; when the program had been waiting for input it
    // surfaces in the browser's callback. It is the end the host was told of,
    // not an error of the page.
    // Any other failure of the program (the browser's stack exhausted, say)
    // ends it too, and the page is told so, never left with a dead picture.
    var ended = function (e) {
      var what = e.reason !== undefined ? e.reason : e.error;
      if (what instanceof ExitStatus) {
        e.preventDefault();
      } else if (host.running && !host.stopped && Module.onStopped) {
        host.running = false;
        Module.onStopped(String(what && what.message ? what.message : what));
      }
    };
    listen(window, 'error', ended);
    listen(window, 'unhandledrejection', ended);
    if (Module.canvas && Module.typing) attach();
    else listen(window, 'DOMContentLoaded', attach);
  }
})();

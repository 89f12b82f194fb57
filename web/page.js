// The page's side of the browser game, put before the emscripten output (--pre-js):
// the canvas and its scale, the keyboard, the touch controls, the loading messages, the
// sound (Web Audio, unlocked by the first user activation), the pause of a hidden page,
// the saved game in IndexedDB (one tab at a time), the music fetched after the first
// frame and the body's data-* hooks.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var body = document.body;
  var canvas = $('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(320, 240);

  // The service worker keeps the site for an offline start. It is taken on once the
  // music is here (fetchMusic), so that its copying finds every file in the browser's
  // cache and nothing is fetched twice.
  function keepSite() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('The page cannot be kept for offline play: ' + e);
    });
  }

  // ---- the music, fetched after the first frame --------------------------------------
  // The tracker modules are not in the data package, so that the first frame comes
  // sooner: one file holds them one after another, the title's first (scripts/web-build
  // lists their places and sizes). Each is written at its place in the game's folder as
  // soon as its bytes have streamed in, and the count of arrived files
  // (PlatformDataGeneration) tells the game to try again a track it wanted before its
  // file was there. Tracks the fetch never brought stay silent.
  Module.dataGeneration = 0;
  var musicFetched = false;
  function fetchMusic() {
    if (musicFetched) return;
    musicFetched = true;
    var music = (Module.files && Module.files.music) || { tracks: [] };
    var tracks = music.tracks, total = 0, got = 0, written = 0, done = 0;
    tracks.forEach(function (t) { total += t[1]; });
    body.dataset.musicFiles = '0/' + tracks.length;
    if (!tracks.length) return keepSite();
    var bytes = new Uint8Array(total);
    var writeArrived = function () {
      while (written < tracks.length && done + tracks[written][1] <= got) {
        var file = '/vantorel/' + tracks[written][0];
        FS.mkdirTree(file.replace(/\/[^\/]*$/, ''));
        FS.writeFile(file, bytes.subarray(done, done + tracks[written][1]));
        done += tracks[written][1];
        written++;
        Module.dataGeneration++;
        body.dataset.musicFiles = written + '/' + tracks.length;
      }
    };
    fetch(music.file, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      var reader = response.body && response.body.getReader ? response.body.getReader() : null;
      var take = function (part) {
        if (got + part.length > total) throw new Error('the file is longer than its tracks');
        bytes.set(part, got);
        got += part.length;
        writeArrived();
      };
      if (!reader) return response.arrayBuffer().then(function (b) { take(new Uint8Array(b)); });
      var step = function () {
        return reader.read().then(function (r) {
          if (r.done) return;
          take(r.value);
          return step();
        });
      };
      return step();
    }).then(function () {
      if (written < tracks.length) throw new Error('the file ends before its last track');
    }).catch(function (e) {
      console.warn('The music (' + music.file + ') could not be loaded: ' + (e && e.message || e));
    }).then(keepSite);
  }

  Module.canvas = canvas;
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };

  // ---- settings kept in the page's storage ---------------------------------------------
  // pauseOnFocusLoss as the desktop's setting; volume 0..128 or -1 for the game's own;
  // keys: the lists of the buttons the visitor changed, by their settings names.
  var settings = { pauseOnFocusLoss: true, volume: -1, keys: {} };
  try {
    var kept = JSON.parse(localStorage.getItem('vantorel.settings') || '{}');
    if (typeof kept.pauseOnFocusLoss === 'boolean') settings.pauseOnFocusLoss = kept.pauseOnFocusLoss;
    if (kept.volume === (kept.volume & 255) && kept.volume <= 128) settings.volume = kept.volume;
    if (kept.keys && typeof kept.keys === 'object')
      for (var name in kept.keys) if (typeof kept.keys[name] === 'string') settings.keys[name] = kept.keys[name].slice(0, 200);
  } catch (e) {
    // no storage, or nonsense in it: the defaults
  }
  function keepSettings() {
    try { localStorage.setItem('vantorel.settings', JSON.stringify(settings)); } catch (e) {}
  }
  Module.settings = settings;
  var pauseBox = $('pause-on-blur');
  if (pauseBox) {
    pauseBox.checked = settings.pauseOnFocusLoss;
    pauseBox.addEventListener('change', function () {
      settings.pauseOnFocusLoss = pauseBox.checked;
      keepSettings();
    });
  }

  Module.webKeptVolume = function () { return settings.volume; };
  // The visitor's keys, each list as the settings file writes it ("B, Z, C, Enter").
  var BINDABLE = ['up', 'down', 'left', 'right', 'start', 'select', 'l', 'r', 'a', 'b', 'x', 'y',
                  'volume_up', 'volume_down'];
  Module.webApplyKeys = function () {
    for (var name in settings.keys)
      if (BINDABLE.indexOf(name) >= 0 && !ccall('WebBindKeys', 'number', ['string', 'string'], [name, settings.keys[name]]))
        delete settings.keys[name];  // no longer a list this game takes
    showKeys();
  };
  // The settings panel's key fields: each shows its button's keys; a changed list is
  // taken when the game accepts it, else the field says what it takes.
  function showKeys() {
    var rows = $('key-rows');
    if (!rows) return;
    if (!rows.children.length) {
      BINDABLE.forEach(function (name) {
        var label = document.createElement('label');
        label.textContent = name.replace('_', ' ').toUpperCase() + ' ';
        var field = document.createElement('input');
        field.id = 'keys-' + name;
        field.dataset.binding = name;
        field.size = 24;
        field.addEventListener('change', function () {
          if (ccall('WebBindKeys', 'number', ['string', 'string'], [name, field.value])) {
            settings.keys[name] = field.value;
            keepSettings();
            field.title = '';
            field.classList.remove('bad');
          } else {
            field.title = 'Key names separated by commas, as "B, Z, C, Enter", or none';
            field.classList.add('bad');
          }
          field.value = UTF8ToString(ccall('WebKeyList', 'number', ['string'], [name]));
        });
        label.appendChild(field);
        rows.appendChild(label);
      });
    }
    BINDABLE.forEach(function (name) {
      $('keys-' + name).value = UTF8ToString(ccall('WebKeyList', 'number', ['string'], [name]));
    });
  }
  if ($('keys-default')) $('keys-default').addEventListener('click', function () {
    settings.keys = {};
    keepSettings();
    location.reload();
  });

  // A line of the page's notices under the screen (storage, other tab, sound blocked).
  function notice(id, text) {
    var el = $(id);
    if (!el) return;
    el.textContent = text || '';
    el.hidden = !text;
  }

  // ---- loading and failures ------------------------------------------------------------
  var failure = null;
  function failed(text) {
    if (failure) return;  // the first says most
    failure = text;
    $('loading').hidden = false;
    $('loading-text').textContent = text;
    $('retry').hidden = false;
    body.dataset.screen = 'failed';
  }
  $('retry').addEventListener('click', function () { location.reload(); });
  // Each file's progress, one line each under the bar.
  var progress = {};
  function showProgress(name, done, total) {
    progress[name] = [done, total];
    var lines = [], sum = 0, all = 0;
    for (var n in progress) {
      var p = progress[n];
      lines.push(n + ': ' + (p[0] / 1048576).toFixed(1) + (p[1] ? ' of ' + (p[1] / 1048576).toFixed(1) : '') + ' MB');
      sum += p[0];
      all += p[1] || p[0];
    }
    if (failure) return;
    $('loading-files').textContent = lines.join(' \u00b7 ');
    $('progress').value = sum;
    $('progress').max = Math.max(1, all);
  }
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) showProgress('vantorel.data', Number(m[1]), Number(m[2]));
    if (!text && Module.calledRun && !failure) $('loading').hidden = true;
  };
  // The program: fetched here, so that its progress shows and a failure is said.
  Module.instantiateWasm = function (imports, receive) {
    var name = Module.locateFile ? Module.locateFile('vantorel.wasm', '') : 'vantorel.wasm';
    fetch(name, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader(), parts = [], got = 0;
      var step = function () {
        return reader.read().then(function (r) {
          if (r.done) {
            var bytes = new Uint8Array(got), at = 0;
            parts.forEach(function (part) { bytes.set(part, at); at += part.length; });
            return bytes.buffer;
          }
          parts.push(r.value);
          got += r.value.length;
          showProgress('vantorel.wasm', got, Math.max(total, got));
          return step();
        });
      };
      return step();
    }).then(function (bytes) {
      return WebAssembly.instantiate(bytes, imports);
    }).then(function (result) {
      receive(result.instance, result.module);
    }, function (e) {
      failed('The game\'s program (vantorel.wasm) could not be loaded: ' + (e && e.message || e));
    });
    return {};
  };
  Module.onAbort = function (what) {
    var text = String(what || '');
    if (/wasm|WebAssembly/i.test(text))
      failed('The game\'s program (vantorel.wasm) could not be loaded: ' + text);
    else failed('The game stopped: ' + text);
  };
  // The data package's download reports a failure by throwing in its request's handler.
  window.addEventListener('error', function (e) {
    var text = String((e && e.message) || '');
    if (/NetworkError|vantorel\.data/.test(text)) failed('The game\'s data (vantorel.data) could not be loaded: ' + text);
  });
  window.addEventListener('unhandledrejection', function (e) {
    var text = String((e && e.reason && (e.reason.message || e.reason)) || '');
    // The loader's own report (onAbort) names the file; this is for one that never comes.
    if (/wasm|WebAssembly|fetch/i.test(text)) setTimeout(function () { failed('The game could not be loaded: ' + text); }, 2000);
  });

  // ---- the screen ----------------------------------------------------------------------
  Module.webPresent = function (pixels) {
    image.data.set(HEAPU8.subarray(pixels, pixels + 320 * 240 * 4));
    context.putImageData(image, 0, 0);
    Module.presents = (Module.presents || 0) + 1;
    if (Module.presents === 1) setTimeout(fetchMusic, 0);
    // A gamepad in use hides the touch controls (looked at once a second).
    if (Module.presents % 30 === 0 && body.dataset.input === 'touch' && navigator.getGamepads) {
      var pads = navigator.getGamepads();
      for (var i = 0; i < pads.length; i++)
        if (pads[i] && pads[i].buttons.some(function (b) { return b.pressed; })) {
          Module.padSeen = true;
          useInput('pad');
          soundState();
        }
    }
  };
  // The largest scale that fits the room left by the touch controls: a whole number of
  // device pixels per game pixel where that fills most of it, else the nearest-neighbour
  // scale that fills (image-rendering: pixelated, no blur). The canvas is placed on whole
  // device pixels.
  function fit() {
    var touch = body.dataset.input === 'touch';
    var vw = window.innerWidth, vh = window.innerHeight;
    var landscape = vw > vh;
    body.dataset.layout = landscape ? 'landscape' : 'portrait';
    var pad = $('touch');
    var side = touch && landscape ? Math.min(220, vw * 0.26) : 0;
    var below = touch && !landscape ? Math.max(220, pad.offsetHeight) : 0;
    var top = touch ? 0 : 8;
    var aw = Math.max(80, vw - 2 * side), ah = Math.max(60, vh - below - top - (touch ? 0 : 40));
    var dpr = window.devicePixelRatio || 1;
    var k = Math.floor(Math.min(aw * dpr / 320, ah * dpr / 240));
    var fill = Math.min(aw / 320, ah / 240);
    var w, h;
    if (k >= 1 && (!touch || 320 * k / dpr >= 0.9 * 320 * fill)) {
      w = 320 * k / dpr;
      h = 240 * k / dpr;
    } else {
      w = Math.floor(320 * fill);
      h = Math.floor(240 * fill);
    }
    var left = Math.round((side + (aw - w) / 2) * dpr) / dpr;
    var y = Math.round((top + (touch && landscape ? (ah - h) / 2 : 0)) * dpr) / dpr;
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = y + 'px';
    $('below').style.top = y + h + 'px';
    Module.scale = { devicePixels: w * dpr / 320, whole: w * dpr / 320 === Math.round(w * dpr / 320) };
  }
  window.addEventListener('resize', fit);
  window.addEventListener('load', fit);
  window.addEventListener('orientationchange', fit);
  if (window.matchMedia) {
    var mq = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    if (mq.addEventListener) mq.addEventListener('change', fit);
  }

  // Which controls show: the touch ones after a touch (and at first on a touch screen),
  // none while a keyboard or gamepad is in use.
  function useInput(kind) {
    if (body.dataset.input === kind) return;
    body.dataset.input = kind;
    fit();
  }
  useInput(window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 'touch' : 'keys');

  // A change of the volume (0..128): the bar under the screen for a second.
  var volumeTimer = 0;
  Module.webVolume = function (v) {
    settings.volume = v;
    keepSettings();
    $('volume-bar').value = v;
    $('volume-text').textContent = Math.round(v * 100 / 128) + '%';
    $('volume').style.visibility = 'visible';
    clearTimeout(volumeTimer);
    volumeTimer = setTimeout(function () { $('volume').style.visibility = 'hidden'; }, 1000);
  };

  // ---- the game's state as the body's hooks; the play-again screen ----------------------
  Module.webState = function (screen, paused, music) {
    body.dataset.screen = screen;
    body.dataset.paused = paused ? '1' : '0';
    body.dataset.music = music ? '1' : '0';
    $('ended').hidden = screen !== 'ended';
    if (screen === 'ended') $('play-again').focus();
    if (screen !== 'ended') $('loading').hidden = true;
  };
  $('play-again').addEventListener('click', function () {
    $('ended').hidden = true;
    Module.playAgain = 1;
  });

  // ---- keyboard ------------------------------------------------------------------------
  function key(e, down) {
    activated(e);
    if (!Module.calledRun) return;
    // A shortcut of the browser's (Ctrl+R, Alt+Left...) is the browser's; but a key let
    // go while a modifier is held must still reach the game, or it stays held there.
    if (down && (e.ctrlKey || e.metaKey || e.altKey)) return;
    // The play-again screen's button takes Enter and Space itself.
    if (body.dataset.screen === 'ended') return;
    // Tab moves through the page's own controls outside play.
    if (e.code === 'Tab' && body.dataset.screen !== 'game') return;
    // Keys typed into the page's settings are theirs.
    if (e.target && e.target.closest && e.target.closest('#panel')) return;
    useInput('keys');
    if (down && e.repeat) {
      e.preventDefault();
      return;
    }
    if (ccall('WebKey', 'number', ['string', 'number'], [e.code, down ? 1 : 0])) e.preventDefault();
  }
  window.addEventListener('keydown', function (e) { key(e, true); });
  window.addEventListener('keyup', function (e) { key(e, false); });
  function focusLost() {
    if (!Module.calledRun) return;
    _WebFocusLost(settings.pauseOnFocusLoss ? 1 : 0);
    touches = {};
  }
  window.addEventListener('blur', focusLost);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') focusLost();
  });

  // ---- touch controls ------------------------------------------------------------------
  // Each pointer on a control holds its buttons (bits 1 << button number); the d-pad
  // takes the touch's direction from its centre, eight ways, and follows a slide.
  var BUTTONS = { UP: 0, LEFT: 2, DOWN: 4, RIGHT: 6, START: 8, SELECT: 9, L: 10, R: 11, A: 12, B: 13, X: 14, Y: 15 };
  var touches = {};
  function dpadMask(el, x, y) {
    var r = el.getBoundingClientRect();
    var dx = x - (r.left + r.width / 2), dy = y - (r.top + r.height / 2);
    if (dx * dx + dy * dy < (r.width * 0.12) * (r.width * 0.12)) return 0;  // the dead centre
    var sector = Math.round(Math.atan2(dy, dx) / (Math.PI / 4));  // 0 right, 2 down, -2 up
    var bits = [1 << BUTTONS.RIGHT, (1 << BUTTONS.RIGHT) | (1 << BUTTONS.DOWN), 1 << BUTTONS.DOWN,
                (1 << BUTTONS.DOWN) | (1 << BUTTONS.LEFT), 1 << BUTTONS.LEFT];
    var up = [0, (1 << BUTTONS.RIGHT) | (1 << BUTTONS.UP), 1 << BUTTONS.UP,
              (1 << BUTTONS.UP) | (1 << BUTTONS.LEFT), 1 << BUTTONS.LEFT];
    return sector >= 0 ? bits[sector] : up[-sector];
  }
  function maskAt(x, y, start) {
    var el = document.elementFromPoint(x, y);
    el = el && el.closest ? el.closest('[data-button]') : null;
    if (!el && start && start.dataset.button === 'DPAD') el = start;  // slid off the d-pad's edge
    if (!el) return 0;
    var name = el.dataset.button;
    if (name === 'DPAD') return dpadMask(el, x, y);
    return name in BUTTONS ? 1 << BUTTONS[name] : 0;
  }
  function sendTouches() {
    var mask = 0;
    for (var id in touches) mask |= touches[id].mask;
    if (Module.calledRun) _WebTouch(mask);
    var held = document.querySelectorAll('#touch [data-button]');
    for (var i = 0; i < held.length; i++) {
      var name = held[i].dataset.button;
      held[i].classList.toggle('held', name === 'DPAD' ? (mask & 0x55) !== 0 : (mask & (1 << BUTTONS[name])) !== 0);
    }
  }
  var pad = $('touch');
  pad.addEventListener('pointerdown', function (e) {
    useInput('touch');
    var start = e.target.closest ? e.target.closest('[data-button]') : null;
    touches[e.pointerId] = { start: start, mask: maskAt(e.clientX, e.clientY, start) };
    if (pad.setPointerCapture) try { pad.setPointerCapture(e.pointerId); } catch (err) {}
    e.preventDefault();
    sendTouches();
  });
  pad.addEventListener('pointermove', function (e) {
    var t = touches[e.pointerId];
    if (!t) return;
    var m = maskAt(e.clientX, e.clientY, t.start);
    // A finger that started on the d-pad steers it, a button keeps its own press.
    if (t.start && t.start.dataset.button === 'DPAD') {
      var r = t.start.getBoundingClientRect();
      m = dpadMask(t.start, e.clientX, e.clientY);
      if (e.clientX < r.left - r.width || e.clientX > r.right + r.width) m = 0;
    }
    if (m !== t.mask) {
      t.mask = m;
      sendTouches();
    }
    e.preventDefault();
  });
  function lift(e) {
    activated(e);
    if (!touches[e.pointerId]) return;
    delete touches[e.pointerId];
    sendTouches();
  }
  pad.addEventListener('pointerup', lift);
  pad.addEventListener('pointercancel', lift);
  pad.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // A tap on the screen itself counts as touch use (and unlocks the sound).
  canvas.addEventListener('pointerdown', function (e) { if (e.pointerType === 'touch') useInput('touch'); });

  // ---- sound ---------------------------------------------------------------------------
  // The driver opens at start with an audio context, which the browser keeps suspended
  // until a user activation (a key other than Esc, a click, the end of a tap). Every
  // activation resumes it while it is not running. Meanwhile the mixer is asked for its
  // buffers at the same pace and they are dropped, so music and effects keep their time.
  var audio = null;
  var audioCtx = null;
  // One buffer from the mixer as interleaved 16-bit samples, or null. The page keeps
  // count of the buffers and of the loudest sample, for its tests.
  Module.soundBuffers = 0;
  Module.soundPeak = 0;
  function mix() {
    var p = _WEBAUD_Mix();
    if (!p) return null;
    var samples = HEAP16.slice(p >> 1, (p >> 1) + audio.frames * audio.channels);
    var peak = Module.soundPeak;
    for (var i = 0; i < samples.length; i++) if (Math.abs(samples[i]) > peak) peak = Math.abs(samples[i]);
    Module.soundPeak = peak;
    Module.soundBuffers++;
    return samples;
  }
  function soundState() {
    var state = audioCtx ? audioCtx.state : 'none';
    body.dataset.sound = state;
    var blocked = audio && state !== 'running';
    notice('sound-note', blocked ? (Module.triedSound ? 'The browser is blocking the sound: press a key, click or tap the page to start it.'
                                                      : 'Sound starts with the first key you press, click or tap.') : '');
    $('tap-sound').hidden = !(blocked && Module.padSeen);
    if (!audio) return;
    // Not playing: the mixer's buffers are taken at their pace and dropped.
    if (state !== 'running' && !audio.idle) {
      audio.idleStart = performance.now();
      audio.idleDone = 0;
      audio.idle = setInterval(function () {
        var due = Math.floor((performance.now() - audio.idleStart) * audio.freq / 1000 / audio.frames);
        for (; audio.idleDone < due; audio.idleDone++) mix();
      }, 50);
    } else if (state === 'running' && audio.idle) {
      clearInterval(audio.idle);
      audio.idle = null;
      Module.soundStarted = true;
    }
  }
  function makeContext(freq) {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return null;
    var ctx;
    try {
      ctx = new Ctx({ sampleRate: freq });
    } catch (e) {
      ctx = new Ctx();
    }
    ctx.onstatechange = soundState;
    return ctx;
  }
  Module.webAudioOpen = function (freq, channels, frames) {
    audio = { freq: freq, channels: channels, frames: frames, node: null,
              queue: [], offset: 0, pos: 0, idle: null, idleStart: 0, idleDone: 0 };
    if (!audioCtx || audioCtx.sampleRate !== freq && audioCtx.state === 'closed') audioCtx = makeContext(freq);
    if (audioCtx) connect();
    soundState();
  };
  Module.webAudioClose = function () {
    if (!audio) return;
    if (audio.idle) clearInterval(audio.idle);
    if (audio.node) audio.node.disconnect();
    audio = null;
    soundState();
  };
  // The next mixed frame as two floats (left, right), from the mixer's buffers.
  function nextFrame(i, left, right) {
    if (audio.queue.length === 0) {
      var samples = mix();
      if (!samples) { left[i] = right[i] = 0; return; }
      audio.queue.push(samples);
    }
    var buf = audio.queue[0], k = audio.offset * audio.channels;
    left[i] = buf[k] / 32768;
    right[i] = buf[k + audio.channels - 1] / 32768;
  }
  function connect() {
    // Our rate over the device's: each device frame moves this far through ours.
    var step = audio.freq / audioCtx.sampleRate;
    var own = audio;
    own.node = audioCtx.createScriptProcessor(2048, 0, 2);
    own.node.onaudioprocess = function (e) {
      var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
      if (audio !== own) { left.fill(0); right.fill(0); return; }
      for (var i = 0; i < left.length; i++) {
        nextFrame(i, left, right);
        audio.pos += step;
        while (audio.pos >= 1) {
          audio.pos -= 1;
          if (++audio.offset >= audio.frames) {
            audio.offset = 0;
            audio.queue.shift();
          }
        }
      }
    };
    own.node.connect(audioCtx.destination);
  }
  // A user activation of any kind: the sound is resumed if it is not running.
  function activated() {
    if (!audioCtx || audioCtx.state === 'running') return;
    Module.triedSound = true;
    var p = audioCtx.resume && audioCtx.resume();
    if (p && p.then) p.then(soundState, soundState);
    setTimeout(soundState, 300);
  }
  ['click', 'pointerup', 'touchend', 'mousedown'].forEach(function (type) {
    window.addEventListener(type, activated, true);
  });
  $('tap-sound').addEventListener('click', activated);
  window.addEventListener('gamepadconnected', function () {
    Module.padSeen = true;
    useInput('pad');
    soundState();
  });
  soundState();

  // ---- recordings ------------------------------------------------------------------------
  // A recording is made, or played, from the program's start: the page reloads into that
  // mode (kept for the reload in sessionStorage). A recording is a replay script as the
  // desktop's --record writes it, and the saved game it began from beside it (.sav).
  var mode = null;  // { kind: 'record' } or { kind: 'play', script, save (base64 or '') }
  try { mode = JSON.parse(sessionStorage.getItem('vantorel.mode') || 'null'); } catch (e) {}
  try { sessionStorage.removeItem('vantorel.mode'); } catch (e) {}
  Module.recordingMode = mode && mode.kind;
  function reloadInto(m) {
    try {
      sessionStorage.setItem('vantorel.mode', JSON.stringify(m));
    } catch (e) {
      notice('record-note', 'The browser keeps nothing for the reload: ' + e);
      return;
    }
    location.reload();
  }
  function download(name, bytes, type) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }
  var startingSave = null;  // the save a recording began with
  $('record').addEventListener('click', function () {
    if (Module.recordingMode === 'record') {
      var text = UTF8ToString(_WebRecording());
      download('vantorel-recording.txt', text, 'text/plain');
      if (startingSave) download('vantorel-recording.txt.sav', startingSave, 'application/octet-stream');
      Module.lastRecording = text;
      return;
    }
    reloadInto({ kind: 'record' });
  });
  // A chosen or dropped recording: its script, and a .sav among the files for its save.
  function playFiles(files) {
    var script = null, save = null;
    for (var i = 0; i < files.length; i++) {
      if (/\.sav$/i.test(files[i].name)) save = files[i];
      else script = files[i];
    }
    if (!script) return notice('record-note', 'Choose the recording (its text file, and its .sav if it has one).');
    if (script.size > 16 << 20) return notice('record-note', script.name + ' is too large for a recording.');
    script.text().then(function (text) {
      if (!save) return reloadInto({ kind: 'play', script: text, save: '' });
      return save.arrayBuffer().then(function (b) {
        var bytes = new Uint8Array(b), bin = '';
        for (var j = 0; j < bytes.length; j++) bin += String.fromCharCode(bytes[j]);
        reloadInto({ kind: 'play', script: text, save: btoa(bin) });
      });
    }, function (e) { notice('record-note', 'The recording cannot be read: ' + e); });
  }
  $('play-file').addEventListener('change', function () { playFiles($('play-file').files); });
  window.addEventListener('dragover', function (e) { e.preventDefault(); });
  window.addEventListener('drop', function (e) {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) playFiles(e.dataTransfer.files);
  });
  Module.webPlaybackEnded = function () {
    body.dataset.playback = 'ended';
    notice('record-note', 'The recording has ended.');
    $('play-on').hidden = false;
  };
  $('play-on').addEventListener('click', function () {
    $('play-on').hidden = true;
    notice('record-note', 'This visit plays on without saving; reload the page for your own game.');
    body.dataset.playback = 'off';
    Module.playbackHeld = 0;
  });
  Module.onRuntimeInitialized = function () {
    if (!mode) return;
    if (mode.kind === 'record') {
      _WebStartRecording();
      body.dataset.playback = 'recording';
      $('record').textContent = 'Download the recording';
      notice('record-note', 'Recording from the start of the program.');
    } else if (mode.kind === 'play') {
      if (ccall('WebStartPlayback', 'number', ['string'], [String(mode.script)])) {
        body.dataset.playback = 'playing';
        notice('record-note', 'Playing a recording (it plays without saving).');
      } else {
        notice('record-note', 'That file is no recording this game can play (the console says why).');
      }
    }
  };

  // ---- the saved game in IndexedDB -------------------------------------------------------
  // /save holds the copy that survives a reload; the game plays beside its data in
  // /vantorel. One tab at a time keeps it: a second tab plays without saving.
  var SAVE = 'SaveFile.sav';
  var storage = 'idb';  // 'idb', 'none' (no IndexedDB), 'other-tab' or 'playback'
  var keptSave = null;  // the bytes IndexedDB holds under SAVE
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree('/vantorel');
    FS.mkdir('/save');
    addRunDependency('saved-game');
    var done = function () { removeRunDependency('saved-game'); };
    // A recording plays from the save it began with, or none, and keeps nothing.
    if (mode && mode.kind === 'play') {
      storage = 'playback';
      if (mode.save) FS.writeFile('/vantorel/' + SAVE, Uint8Array.from(atob(mode.save), function (c) { return c.charCodeAt(0); }));
      return done();
    }
    var afterLock = function () {
      try {
        if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
        FS.mount(IDBFS, {}, '/save');
      } catch (e) {
        noStorage(e);
        return done();
      }
      FS.syncfs(true, function (err) {
        if (err) {
          noStorage(err);
          return done();
        }
        bringSave();
        done();
      });
    };
    // A reload may start before the page it replaces let go of the lock: a moment's wait.
    if (navigator.locks && navigator.locks.request && window.AbortController) {
      var wait = new AbortController();
      var timer = setTimeout(function () { wait.abort(); }, 2000);
      navigator.locks.request('vantorel-save', { signal: wait.signal }, function () {
        clearTimeout(timer);
        afterLock();
        return new Promise(function () {});  // held as long as the page lives
      }).catch(function () {
        storage = 'other-tab';
        notice('storage-note', 'The game is open in another tab: this tab plays without saving.');
        afterLock();
      });
    } else {
      afterLock();
    }
  });
  function noStorage(why) {
    storage = 'none';
    console.warn('The browser keeps no saved game for this page: ' + why);
    notice('storage-note', 'This browser keeps no saved games for this page: the game plays without saving.');
  }
  // The saved game into the game's folder.
  function bringSave() {
    try {
      keptSave = FS.readFile('/save/' + SAVE);
    } catch (e) {
      return;  // no saved game yet
    }
    FS.writeFile('/vantorel/' + SAVE, keptSave);
    startingSave = keptSave;
  }
  // A save the program cannot read at all: not offered, kept in the store as it is.
  Module.webRefuseSave = function (path) {
    try { FS.unlink(path); } catch (e) {}
    notice('save-note', 'The saved game is damaged. The file was left untouched.');
    Module.damagedSave = true;
  };
  Module.savesSynced = 0;
  // After the game wrote a save: it goes to IndexedDB, and Module.saveResult says how
  // that went. A refused write puts the previous save back in the game's folder.
  Module.webKeepSave = function (path) {
    var result = function (ok) {
      if (ok) Module.savesSynced++;
      Module.saveResult = ok ? 1 : 0;
    };
    var restore = function () {
      try {
        if (keptSave && !Module.damagedSave) FS.writeFile(path, keptSave);
        else FS.unlink(path);
      } catch (e) {}
    };
    if (storage === 'playback') return result(true);  // as the desktop's --play, into nothing kept
    if (storage !== 'idb') {
      restore();
      return result(false);
    }
    var bytes;
    try {
      bytes = FS.readFile(path);
      // A damaged save the game never saw is kept aside, as the game keeps its own.
      if (Module.damagedSave) {
        FS.writeFile('/save/' + SAVE + '.damaged', keptSave);
        Module.damagedSave = false;
        keptSave = null;
      }
      // What the game set aside as damaged goes to the store too.
      FS.readdir('/vantorel').forEach(function (name) {
        if (name.indexOf(SAVE + '.damaged') === 0) FS.writeFile('/save/' + name, FS.readFile('/vantorel/' + name));
      });
      FS.writeFile('/save/' + SAVE, bytes);
    } catch (e) {
      console.warn('The saved game could not be copied: ' + e);
      restore();
      return result(false);
    }
    FS.syncfs(false, function (err) {
      if (err) {
        console.warn('The saved game could not be stored in the browser: ' + err);
        // The store still holds the previous save: so do the page and the game.
        try {
          if (keptSave) FS.writeFile('/save/' + SAVE, keptSave);
          else FS.unlink('/save/' + SAVE);
        } catch (e) {}
        restore();
        return result(false);
      }
      keptSave = bytes;
      result(true);
    });
  };
})();

// The page's side of the browser game, put before the emscripten output (--pre-js):
// the canvas, the keyboard, the loading bar, the sound (Web Audio, started by the first
// key press) and the saved game in IndexedDB.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(320, 240);

  Module.canvas = canvas;
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };

  // ---- loading bar ---------------------------------------------------------------
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) {
      $('progress').value = Number(m[1]);
      $('progress').max = Number(m[2]);
    }
    if (!text) $('loading').hidden = true;
  };
  Module.onAbort = function (what) {
    $('loading').hidden = false;
    $('loading-text').textContent = 'The game stopped: ' + what;
  };

  // ---- the screen, scaled by whole factors ---------------------------------------
  Module.webPresent = function (pixels) {
    image.data.set(HEAPU8.subarray(pixels, pixels + 320 * 240 * 4));
    context.putImageData(image, 0, 0);
    Module.presents = (Module.presents || 0) + 1;
  };
  function fit() {
    var room = $('controls').offsetHeight + 24;
    var s = Math.floor(Math.min(window.innerWidth / 320, (window.innerHeight - room) / 240));
    s = Math.max(1, s);
    canvas.style.width = 320 * s + 'px';
    canvas.style.height = 240 * s + 'px';
  }
  window.addEventListener("resize", fit);
  window.addEventListener("load", fit);
  fit();

  // A change of the volume (0..128): the bar under the screen for a second.
  var volumeTimer = 0;
  Module.webVolume = function (v) {
    $('volume-bar').value = v;
    $('volume-text').textContent = Math.round(v * 100 / 128) + '%';
    $('volume').style.visibility = 'visible';
    clearTimeout(volumeTimer);
    volumeTimer = setTimeout(function () { $('volume').style.visibility = 'hidden'; }, 1000);
  };

  Module.webEnded = function () {
    $('ended').hidden = false;
  };

  // ---- keyboard ------------------------------------------------------------------
  function key(e, down) {
    if (!Module.calledRun) return;
    // A shortcut of the browser's (Ctrl+R, Alt+Left...) is the browser's; but a key let
    // go while a modifier is held must still reach the game, or it stays held there.
    if (down && (e.ctrlKey || e.metaKey || e.altKey)) return;
    startSound();
    if (down && e.repeat) {
      e.preventDefault();
      return;
    }
    if (ccall('WebKey', 'number', ['string', 'number'], [e.code, down ? 1 : 0])) e.preventDefault();
  }
  window.addEventListener('keydown', function (e) { key(e, true); });
  window.addEventListener('keyup', function (e) { key(e, false); });
  window.addEventListener('blur', function () { if (Module.calledRun) _WebReleaseAll(); });
  canvas.addEventListener('pointerdown', function () { startSound(); });

  // ---- sound -------------------------------------------------------------------------
  // The driver opens at start; the browser lets sound start only after a key press or a
  // click. Until then the mixer is asked for its buffers at the same pace and they are
  // dropped, so music and effects keep their time.
  var audio = null;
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
  Module.webAudioOpen = function (freq, channels, frames) {
    audio = { freq: freq, channels: channels, frames: frames, ctx: null, node: null,
              queue: [], offset: 0, pos: 0, idle: null, idleStart: 0, idleDone: 0 };
    audio.idleStart = performance.now();
    audio.idle = setInterval(function () {
      var due = Math.floor((performance.now() - audio.idleStart) * audio.freq / 1000 / audio.frames);
      for (; audio.idleDone < due; audio.idleDone++) mix();
    }, 50);
  };
  Module.webAudioClose = function () {
    if (!audio) return;
    if (audio.idle) clearInterval(audio.idle);
    if (audio.node) audio.node.disconnect();
    if (audio.ctx) audio.ctx.close();
    audio = null;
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
  function startSound() {
    if (!audio || audio.ctx) return;
    var Ctx = window.AudioContext || window.webkitAudioContext;
    try {
      audio.ctx = new Ctx({ sampleRate: audio.freq });
    } catch (e) {
      audio.ctx = new Ctx();
    }
    clearInterval(audio.idle);
    audio.idle = null;
    // Our rate over the device's: each device frame moves this far through ours.
    var step = audio.freq / audio.ctx.sampleRate;
    audio.node = audio.ctx.createScriptProcessor(2048, 0, 2);
    audio.node.onaudioprocess = function (e) {
      var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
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
    audio.node.connect(audio.ctx.destination);
    if (audio.ctx.resume) audio.ctx.resume();
    $('sound-note').hidden = true;
    Module.soundStarted = true;
  }

  // ---- the saved game in IndexedDB -------------------------------------------------
  // /save holds the copy that survives a reload; the game plays beside its data in
  // /vantorel.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree('/vantorel');
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    addRunDependency('saved-game');
    FS.syncfs(true, function (err) {
      if (err) console.warn('The saved game could not be read from the browser: ' + err);
      try {
        FS.writeFile('/vantorel/SaveFile.sav', FS.readFile('/save/SaveFile.sav'));
      } catch (e) {
        // no saved game yet
      }
      removeRunDependency('saved-game');
    });
  });
  Module.savesSynced = 0;
  Module.webSaveWritten = function (name) {
    try {
      FS.writeFile('/save/SaveFile.sav', FS.readFile('/vantorel/' + name));
    } catch (e) {
      console.warn('The saved game could not be copied: ' + e);
      return;
    }
    FS.syncfs(false, function (err) {
      if (err) console.warn('The saved game could not be stored in the browser: ' + err);
      else Module.savesSynced++;
    });
  };
})();

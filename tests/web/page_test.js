// The page as visitors meet it, in headless chromium with the browser's real autoplay
// rule: sound after a first Esc and after a first tap; START on the title and "Play
// again"; keys rebound and kept; a hidden page that pauses; a refused IndexedDB write,
// a second tab and no IndexedDB that say so; a native recording played frame for frame;
// a phone that plays by touch alone, in portrait and turned; a blocked .wasm that says
// so; whole device pixels per game pixel at 125 % display scaling; the site sent
// compressed, its first frame within 1.5 MB, the music after it (the title silent until
// its track comes, then playing), and started again offline with its music. Every wait
// is on the page's body hooks (data-screen, data-paused, data-sound, data-playback,
// data-music), not on time.
//   node tests/web/page_test.js SITE_DIR NATIVE_BUILD_DIR
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { decodePng, nativeFrame, agreement, runTest, startServer, stopServers, startBrowser, openTab, sleep } = require('./cdp');

const site = path.resolve(process.argv[2] || '');
const native = path.resolve(process.argv[3] || '');
let work, check;

const BTN = { RIGHT: 6, X: 14 };

// Headless chromium lets sound start without a user activation; a visitor's browser does
// not. This puts the rule back: an audio context starts suspended and resumes only in a
// user activation, as the browser itself tracks it (navigator.userActivation).
const AUTOPLAY_RULE = `(() => {
  const Real = window.AudioContext;
  const resume = Real.prototype.resume;
  window.AudioContext = function (options) {
    const ctx = new Real(options);
    if (!navigator.userActivation.isActive) ctx.suspend();
    return ctx;
  };
  window.AudioContext.prototype = Real.prototype;
  Real.prototype.resume = function () {
    if (!navigator.userActivation.isActive) return Promise.reject(new DOMException('not allowed', 'NotAllowedError'));
    return resume.call(this);
  };
})();`;

// The canvas as RGBA bytes.
async function canvasOf(page) {
  const b64 = await page.look(`(() => { const d = document.getElementById('screen').getContext('2d')
      .getImageData(0, 0, 320, 240).data; let s = '';
      for (let i = 0; i < d.length; i++) s += String.fromCharCode(d[i]); return btoa(s); })()`);
  return Buffer.from(b64 || '', 'base64');
}

// The title, once it takes input (it drops what comes during its first second).
async function titleReady(page, what) {
  const ok = await page.waitScreen('menu');
  check(ok, `${what}: the title never showed (screen ${await page.screen()})`);
  await sleep(1300);
  return ok;
}

// The centre of an element of the page in CSS pixels.
const centreOf = (page, selector) => page.look(`(() => { const r = document.querySelector(${JSON.stringify(selector)})
    .getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height]; })()`);

async function touch(page, type, points) {
  await page('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
}

async function phone(send, port) {
  const page = await openTab(send);
  await page('Page.addScriptToEvaluateOnNewDocument', { source: AUTOPLAY_RULE });
  await page('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
  await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page('Page.navigate', { url: `http://127.0.0.1:${port}/` });
  await titleReady(page, 'the phone');
  const layout = await page.look(`(() => { const c = document.getElementById('screen').getBoundingClientRect();
      const d = document.querySelector('[data-button="DPAD"]').getBoundingClientRect();
      return { w: c.width, bottom: c.bottom, dpad: d.top, shown: getComputedStyle(document.getElementById('touch')).display,
               tall: document.documentElement.scrollHeight, inner: innerHeight,
               labels: [...document.querySelectorAll('[data-button]')].every((e) => e.getAttribute('aria-label')) }; })()`);
  check(layout.shown !== 'none', 'no touch controls on the phone');
  check(layout.w >= 370, `the screen does not fill the phone's width (${layout.w} px)`);
  check(layout.dpad >= layout.bottom, 'the d-pad lies over the screen in portrait');
  check(layout.tall <= layout.inner, `the page is taller than the phone (${layout.tall} > ${layout.inner})`);
  check(layout.labels, 'a touch control has no aria-label');

  // The first tap starts the sound; B on the title starts a new game.
  const b = await centreOf(page, '[data-button="B"]');
  await touch(page, 'touchStart', [b]);
  await sleep(80);
  await touch(page, 'touchEnd', []);
  check(await page.waitUntil('document.body.dataset.sound === "running"', 10),
        `no sound after a first tap (${await page.look('document.body.dataset.sound')})`);
  check(await page.waitScreen('game'), `B by touch did not start a game (screen ${await page.screen()})`);
  await sleep(1500);  // the game's fade-in

  // Walk right while charging: two fingers, the d-pad's right and X; then slide the
  // d-pad's finger to down-right.
  const d = await centreOf(page, '[data-button="DPAD"]'), x = await centreOf(page, '[data-button="X"]');
  const before = await canvasOf(page);
  await touch(page, 'touchStart', [[d[0] + d[2] * 0.35, d[1]], x]);
  const held = await page.waitUntil(`(_WebHeldButtons() & ${(1 << BTN.RIGHT) | (1 << BTN.X)}) === ${(1 << BTN.RIGHT) | (1 << BTN.X)}`, 5);
  check(held, 'the d-pad and X held together did not hold RIGHT and X');
  await sleep(1200);
  await touch(page, 'touchMove', [[d[0] + d[2] * 0.3, d[1] + d[3] * 0.3], x]);
  check(await page.waitUntil('(_WebHeldButtons() & 0xff) === 1 << 5', 5),
        `sliding on the d-pad did not turn to down-right (${await page.look('_WebHeldButtons()')})`);
  await sleep(600);
  await touch(page, 'touchEnd', []);
  check(await page.waitUntil('_WebHeldButtons() === 0', 5), 'lifting the fingers did not let go');
  const after = await canvasOf(page);
  let moved = 0;
  for (let i = 0; i < after.length; i += 4) if (after[i] !== before[i] || after[i + 1] !== before[i + 1]) moved++;
  check(moved > 2000, `the screen hardly changed while walking by touch (${moved} pixels)`);
  // Turned to landscape: the controls lie beside the screen, and the page fits.
  await page('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 3, mobile: true });
  const turned = await page.waitUntil(`(() => { const c = document.getElementById('screen').getBoundingClientRect();
      const d = document.querySelector('[data-button="DPAD"]').getBoundingClientRect();
      const right = [...document.querySelectorAll('[data-button="X"], [data-button="A"], [data-button="B"], [data-button="Y"]')]
        .map((e) => e.getBoundingClientRect().left);
      const ok = document.body.dataset.layout === 'landscape' && c.bottom <= innerHeight && c.width >= 380 &&
        d.right <= c.left && Math.min(...right) >= c.right && document.documentElement.scrollHeight <= innerHeight;
      return ok || null; })()`, 5);
  check(turned, 'in landscape the screen and the touch controls do not lie side by side within the phone');
  await page('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
  // A key hides the touch controls.
  await page.key('ArrowLeft', 'ArrowLeft', 37);
  check(await page.waitUntil(`getComputedStyle(document.getElementById('touch')).display === 'none'`, 5),
        'the touch controls stay while the keyboard is used');
  await send('Target.closeTarget', { targetId: page.targetId });
}

async function main(t) {
  ({ work, check } = t);
  if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error('no page in ' + site);
  spawnSync(path.join(native, 'web-scenarios'), ['save', path.join(work, 'scenario')], { stdio: 'inherit' });
  const save = path.join(work, 'scenario', 'SaveFile.sav');
  const withSave = (dir) => fs.copyFileSync(save, path.join(dir, 'SaveFile.sav'));
  // The save point's B with a save that cannot be written (a file-size limit far below
  // the save's size), beside the one that saves: the failure's message is where they differ.
  const saving = '206\n1 B\n90\n1 B\n10\n';
  const savedFrame = nativeFrame(native, work, 'saved', saving, withSave);
  const limitKiB = Math.floor(fs.statSync(save).size / 1024 / 4);
  const refusedFrame = nativeFrame(native, work, 'refused', saving, withSave, limitKiB);
  const refusedMask = [];
  for (let i = 0; i < refusedFrame.length; i += 4)
    if (refusedFrame[i] + refusedFrame[i + 1] + refusedFrame[i + 2] >= 600 &&
        (refusedFrame[i] !== savedFrame[i] || refusedFrame[i + 1] !== savedFrame[i + 1])) refusedMask.push(i);
  if (refusedMask.length < 50) throw new Error('the native frames show no save failure');

  const port = await startServer(site);
  const send = startBrowser(work);
  const url = `http://127.0.0.1:${port}/`;

  // 1. Sound after a first Esc; Esc is START, which on the title ends the program: the
  // page offers "Play again", and Enter there brings the title back.
  const page = await openTab(send);
  await page('Page.addScriptToEvaluateOnNewDocument', { source: AUTOPLAY_RULE });
  await page('Page.navigate', { url });
  await titleReady(page, 'the first visit');
  check(await page.look('document.body.dataset.sound') !== 'running', 'the sound ran before any user activation');
  await page.key('Escape', 'Escape', 27);
  check(await page.waitScreen('ended'), `START on the title did not end the program (screen ${await page.screen()})`);
  check(await page.look(`document.activeElement && document.activeElement.id === 'play-again'`),
        'the "Play again" button does not have the focus');
  await page.key('Enter', 'Enter', 13);
  check(await page.waitUntil('document.body.dataset.sound === "running"', 10),
        `no sound after a first Esc and a key (${await page.look('document.body.dataset.sound')})`);
  await titleReady(page, '"Play again"');

  // START bound to Q in the settings panel: kept across a reload, and Q on the title
  // ends the program as Esc did.
  await page.evaluate(`(() => { const f = document.getElementById('keys-start'); f.value = 'Q';
      f.dispatchEvent(new Event('change')); return f.value; })()`);
  await page('Page.reload', {});
  await titleReady(page, 'the page with its keys changed');
  check(await page.look(`document.getElementById('keys-start').value`) === 'Q',
        `the settings do not show START on Q after a reload (${await page.look(`document.getElementById('keys-start').value`)})`);
  await page.key('KeyQ', 'q', 81);
  check(await page.waitScreen('ended'), `Q bound to START did not end the program (screen ${await page.screen()})`);
  await page.evaluate(`document.getElementById('play-again').click(); 1`);
  await titleReady(page, '"Play again" after Q');

  // 2. A hidden page pauses the game in play.
  await page.key('Enter', 'Enter', 13);  // New Game
  check(await page.waitScreen('game'), `Enter did not start a game (screen ${await page.screen()})`);
  await sleep(1500);
  check(await page.look('document.body.dataset.paused') === '0', 'the game is paused before the page is hidden');
  await page.evaluate(`Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange')); 1`);
  check(await page.waitUntil('document.body.dataset.paused === "1"', 10), 'the hidden page did not pause the game');

  // 3. A refused write: the game's message, and the store keeps the older save.
  await page.evaluate(`new Promise((resolve, reject) => {
      FS.writeFile('/save/SaveFile.sav', Uint8Array.from(atob('${fs.readFileSync(save).toString('base64')}'), (c) => c.charCodeAt(0)));
      FS.syncfs(false, (e) => e ? reject(e) : resolve(1)); })`);
  await page('Page.reload', {});
  await titleReady(page, 'the reloaded page');
  // A second tab on the same save is told, and keeps its hands off it.
  const second = await openTab(send);
  await second('Page.navigate', { url });
  check(await second.waitUntil(`(document.getElementById('storage-note').textContent || '').includes('The game is open in another tab')`, 20),
        'the second tab was not told the game is open in another tab');
  check(await second.waitScreen('menu'), 'the second tab never showed the title');
  await send('Target.closeTarget', { targetId: second.targetId });

  await page.key('Enter', 'Enter', 13);  // Continue
  check(await page.waitScreen('game'), 'Continue did not start the saved game');
  await sleep(1500);
  await page.evaluate(`IDBObjectStore.prototype.put = function () {
      throw new DOMException('refused for the test', 'QuotaExceededError'); }; 1`);
  await page.key('KeyB', 'b', 66);
  check(await page.waitUntil('Module.saveResult === 0', 20), `the refused write was not reported (${await page.look('Module.saveResult')})`);
  let a = 0;
  for (let t = 0; t < 30 && a < 0.97; t++) {
    a = Math.max(a, agreement(await canvasOf(page), refusedFrame, refusedMask));
    if (a < 0.97) await sleep(100);
  }
  check(a >= 0.97, `"The game could not be saved." was not shown (agreement ${a.toFixed(3)})`);
  const kept = await page.look(`(() => { const d = FS.readFile('/vantorel/SaveFile.sav'); let s = '';
      for (let i = 0; i < d.length; i++) s += String.fromCharCode(d[i]); return btoa(s); })()`);
  check(Buffer.from(kept || '', 'base64').equals(fs.readFileSync(save)), 'the refused save did not leave the older one in place');
  await send('Target.closeTarget', { targetId: page.targetId });

  // A browser without IndexedDB: the page says the game plays without saving, and it
  // does play.
  const bare = await openTab(send);
  await bare('Page.addScriptToEvaluateOnNewDocument', { source: 'Object.defineProperty(window, "indexedDB", { get: () => undefined, configurable: true });' });
  await bare('Page.navigate', { url });
  await titleReady(bare, 'the page without IndexedDB');
  const bareNote = await bare.look(`document.getElementById('storage-note').textContent`);
  check(/plays without saving/.test(bareNote), `without IndexedDB the page says "${bareNote}"`);
  await send('Target.closeTarget', { targetId: bare.targetId });

  // A native recording chosen on the page plays frame for frame: its last frame is the
  // replay tool's.
  const recording = 'seed 4242\n206\n1 B\n90\n20 RIGHT X\n15 DOWNLEFT\n1 B\n25\n';
  const playedFrame = nativeFrame(native, work, 'played', recording);
  fs.writeFileSync(path.join(work, 'recording.txt'), recording);
  const player = await openTab(send);
  await player('Page.navigate', { url });
  check(await player.waitUntil('document.getElementById("play-file")', 20), 'the page has no recording chooser');
  const chooser = await player('Runtime.evaluate', { expression: 'document.getElementById("play-file")' });
  await player('DOM.enable', {});
  await player('DOM.setFileInputFiles', { files: [path.join(work, 'recording.txt')], objectId: chooser.result.objectId });
  check(await player.waitUntil('document.body.dataset.playback === "ended"', 60),
        `the recording did not play to its end (${await player.look('document.body.dataset.playback')})`);
  const played = await canvasOf(player);
  let differ = 0;
  for (let i = 0; i < playedFrame.length; i += 4)
    if (Math.abs(played[i] - playedFrame[i]) > 2 || Math.abs(played[i + 1] - playedFrame[i + 1]) > 2 ||
        Math.abs(played[i + 2] - playedFrame[i + 2]) > 2) differ++;
  check(played.length === playedFrame.length && differ === 0,
        `the recording's last frame on the page differs from the replay tool's in ${differ} pixels`);
  await send('Target.closeTarget', { targetId: player.targetId });

  // 4. The phone.
  await phone(send, port);

  // 5. A blocked .wasm says so and offers to try again (in a browser of its own: this
  // one's service worker has the site).
  const other = startBrowser(path.join(work, 'blocked'));
  const blocked = await openTab(other);
  await blocked('Fetch.enable', { patterns: [{ urlPattern: '*.wasm*' }] });
  other.on((msg) => {
    if (msg.method === 'Fetch.requestPaused' && msg.sessionId === blocked.sessionId)
      blocked('Fetch.failRequest', { requestId: msg.params.requestId, errorReason: 'BlockedByClient' }).catch(() => {});
  });
  await blocked('Page.navigate', { url });
  check(await blocked.waitScreen('failed', 20), `a blocked .wasm left the page at ${await blocked.screen()}`);
  const message = await blocked.look(`[document.getElementById('loading-text').textContent, !document.getElementById('retry').hidden]`);
  check(message && /vantorel\.wasm/.test(message[0]) && message[1], `the blocked .wasm's message: ${JSON.stringify(message)}`);
  await other('Browser.close').catch(() => {});

  // 6. At 125 % display scaling each game pixel is the same whole number of device
  // pixels wide and high: every run of one colour along the screen's rows and columns is
  // a multiple of that number.
  const scaled = await openTab(send);
  await scaled('Emulation.setDeviceMetricsOverride', { width: 1536, height: 864, deviceScaleFactor: 1.25, mobile: false });
  await scaled('Page.navigate', { url });
  check(await scaled.waitScreen('menu'), 'the title never showed at 125 %');
  await sleep(500);
  const rect = await scaled.look(`(() => { const r = document.getElementById('screen').getBoundingClientRect();
      return [r.left * devicePixelRatio, r.top * devicePixelRatio, r.width * devicePixelRatio, r.height * devicePixelRatio]; })()`);
  const k = rect[2] / 320;
  check(Number.isInteger(k) && k >= 3 && rect[3] === 240 * k, `the screen is ${rect[2]}x${rect[3]} device pixels`);
  check(Number.isInteger(rect[0]) && Number.isInteger(rect[1]), `the screen lies between device pixels (${rect[0]}, ${rect[1]})`);
  const shot = decodePng(Buffer.from((await scaled('Page.captureScreenshot', { format: 'png' })).data, 'base64'));
  let odd = 0, runs = 0;
  const at = (x, y) => shot.rgba.readUInt32BE(4 * (y * shot.w + x));
  for (let gy = 0; gy < 240; gy += 7) {
    const y = rect[1] + gy * k + (k >> 1);
    let start = rect[0];
    for (let x = rect[0] + 1; x <= rect[0] + rect[2]; x++)
      if (x === rect[0] + rect[2] || at(x, y) !== at(x - 1, y)) {
        runs++;
        if ((x - start) % k) odd++;
        start = x;
      }
  }
  check(runs > 200 && odd === 0, `${odd} of ${runs} runs of a colour are not whole game pixels at 125 %`);
  await send('Target.closeTarget', { targetId: scaled.targetId });

  // 7. The site comes compressed: what goes over the wire until the first frame, and
  // the encoding of each file. The music comes after the first frame: held back here
  // until the title shows, which it does silent, and plays once its file is let through.
  // Then, with the server gone, a reload still reaches the title, music and all: the
  // service worker kept the site.
  const fresh = startBrowser(path.join(work, 'fresh'));
  const visit = await openTab(fresh);
  await visit('Network.enable', {});
  await visit('Fetch.enable', { patterns: [{ urlPattern: '*.music' }] });
  let wire = 0, firstFrameWire = -1, musicWire = 0;
  const encodings = {}, heldMusic = [], musicIds = new Set();
  let holdMusic = true;
  fresh.on((msg) => {
    if (msg.sessionId !== visit.sessionId) return;
    if (msg.method === 'Fetch.requestPaused') {
      if (holdMusic) heldMusic.push(msg.params.requestId);
      else visit('Fetch.continueRequest', { requestId: msg.params.requestId }).catch(() => {});
    }
    if (msg.method === 'Network.requestWillBeSent' && /\.music$/.test(msg.params.request.url)) musicIds.add(msg.params.requestId);
    if (msg.method === 'Network.loadingFinished') {
      wire += msg.params.encodedDataLength;
      if (musicIds.has(msg.params.requestId)) musicWire += msg.params.encodedDataLength;
    }
    if (msg.method === 'Network.responseReceived') {
      const h = msg.params.response.headers, name = msg.params.response.url.replace(/.*\//, '') || 'index.html';
      encodings[name] = [h['Content-Encoding'] || h['content-encoding'] || 'none', h['Cache-Control'] || h['cache-control'] || ''];
    }
  });
  await visit('Page.navigate', { url });
  check(await visit.waitUntil('Module.presents > 0', 40), 'the first visit drew no frame');
  firstFrameWire = wire;
  const program = Object.keys(encodings).filter((n) => /^vantorel\.\w+\.(js|wasm|data)$/.test(n));
  check(program.length === 3 && program.every((n) => encodings[n][0] === 'br' && /immutable/.test(encodings[n][1])),
        `the program's files do not come as brotli, immutable: ${JSON.stringify(encodings)}`);
  check(encodings['index.html'] && encodings['index.html'][0] === 'br' && /no-cache/.test(encodings['index.html'][1]),
        `the page does not come as brotli, no-cache: ${JSON.stringify(encodings['index.html'])}`);
  const whole = fs.readdirSync(site).filter((f) => /^vantorel\.\w+\.(js|wasm|data)$/.test(f) || f === 'index.html')
    .reduce((n, f) => n + fs.statSync(path.join(site, f)).size, 0);
  check(firstFrameWire <= 1.5e6, `${firstFrameWire} bytes over the wire for the first frame (at most 1.5 MB)`);
  check(firstFrameWire < whole * 0.6, `${firstFrameWire} bytes over the wire for the first frame of a ${whole}-byte site`);
  check(await visit.waitUntil('document.body.dataset.screen === "menu" && document.body.dataset.musicFiles', 20),
        `the title did not show while the music was held back (screen ${await visit.screen()})`);
  await sleep(500);
  check(heldMusic.length === 1, `the page asked for the music ${heldMusic.length} times`);
  check(await visit.look('document.body.dataset.music') === '0', 'the title plays music whose file has not come');
  holdMusic = false;
  for (const requestId of heldMusic) await visit('Fetch.continueRequest', { requestId }).catch(() => {});
  const tracks = fs.readdirSync(path.join(native, 'dat', 'm')).length;
  check(await visit.waitUntil('document.body.dataset.music === "1"', 20),
        `the title's music did not play once its file came (${await visit.look('document.body.dataset.musicFiles')} files)`);
  check(await visit.waitUntil(`document.body.dataset.musicFiles === "${tracks}/${tracks}"`, 30),
        `not all the music came (${await visit.look('document.body.dataset.musicFiles')} of ${tracks})`);
  const music = Object.keys(encodings).filter((n) => /^vantorel\.\w+\.music$/.test(n));
  check(music.length === 1 && encodings[music[0]][0] === 'br' && /immutable/.test(encodings[music[0]][1]),
        `the music does not come as brotli, immutable: ${JSON.stringify(music.map((n) => [n, encodings[n]]))}`);
  await visit('Fetch.disable', {});
  check(await visit.waitUntil('navigator.serviceWorker.controller !== null', 30), 'no service worker took charge of the page');
  await stopServers();
  await visit('Page.reload', {});
  check(await visit.waitScreen('menu'), `offline, the reload did not reach the title (screen ${await visit.screen()})`);
  check(await visit.waitUntil('document.body.dataset.music === "1"', 20),
        `offline, the title has no music (${await visit.look('document.body.dataset.musicFiles')} files)`);
  console.log(`web page test: ${k} device pixels a game pixel at 125 %, ${runs} runs checked; ` +
              `${(firstFrameWire / 1048576).toFixed(2)} MiB over the wire before the first frame (${(whole / 1048576).toFixed(2)} MiB ` +
              `site without the music), then ${(musicWire / 1048576).toFixed(2)} MiB of music (${tracks} tracks)`);
  await fresh('Browser.close').catch(() => {});
  await send('Browser.close').catch(() => {});
}

runTest('web page test', main);

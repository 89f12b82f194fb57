// What the browser tests share: Debian's chromium, headless, driven over the DevTools
// protocol on a pipe (no library needed), the page's server (scripts/web-serve), a page
// session with its helpers, the native replay tool's frames and a PNG reader, the
// comparison of a canvas with a frame, and a test's run with its clean-up.
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '..', '..');
const children = [];
const servers = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// An 8-bit RGB or RGBA PNG without interlace (ours and chromium's screenshots) as
// { w, h, rgba }.
function decodePng(data) {
  let pos = 8, w = 0, h = 0, type = 0;
  const idat = [];
  while (pos < data.length) {
    const len = data.readUInt32BE(pos), kind = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') [w, h, type] = [body.readUInt32BE(0), body.readUInt32BE(4), body[9]];
    if (kind === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  if (type !== 2 && type !== 6) throw new Error('not an RGB or RGBA PNG');
  const bpp = type === 2 ? 3 : 4;
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = w * bpp;
  const px = Buffer.alloc(stride * h);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? px[y * stride + x - bpp] : 0, b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? px[(y - 1) * stride + x - bpp] : 0;
      let p = line[x];
      if (f === 1) p += a;
      else if (f === 2) p += b;
      else if (f === 3) p += (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = p & 255;
    }
  }
  const rgba = Buffer.alloc(w * h * 4);
  for (let i = 0; i < w * h; i++) {
    rgba[4 * i] = px[bpp * i];
    rgba[4 * i + 1] = px[bpp * i + 1];
    rgba[4 * i + 2] = px[bpp * i + 2];
    rgba[4 * i + 3] = 255;
  }
  return { w, h, rgba };
}

const readPng = (file) => decodePng(fs.readFileSync(file)).rgba;

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(':'))
    for (const n of names) {
      const p = path.join(dir, n);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch (e) {}
    }
  return null;
}

// scripts/web-serve on a free port; resolves to the port.
function startServer(site) {
  return new Promise((resolve, reject) => {
    const p = spawn(path.join(root, 'scripts', 'web-serve'), [site, '0'], { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    children.push(p);
    servers.push(p);
    let text = '';
    const look = (d) => {
      text += d;
      const m = /port (\d+)/.exec(text.replace(/127\.0\.0\.1:0\//, ''));
      if (m && m[1] !== '0') resolve(Number(m[1]));
    };
    p.stdout.on('data', look);
    p.stderr.on('data', look);
    p.on('exit', (code) => reject(new Error('the server stopped: ' + code + ' ' + text)));
  });
}

// Headless chromium with its profile in work; returns send(method, params, sessionId).
function startBrowser(work, extraArgs = []) {
  const chromium = findOnPath(['chromium', 'chromium-browser']);
  if (!chromium) throw new Error('chromium is not on PATH (scripts/deps --test installs it)');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--mute-audio', '--user-data-dir=' + path.join(work, 'profile'),
                '--remote-debugging-pipe', '--window-size=800,700', ...extraArgs, 'about:blank'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const p = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
  children.push(p);
  let log = '';
  p.stderr.on('data', (d) => { log = (log + d).slice(-4000); });
  const toBrowser = p.stdio[3], fromBrowser = p.stdio[4];
  const waiting = new Map();
  const listeners = [];
  let next = 0, buf = Buffer.alloc(0);
  fromBrowser.on('data', (d) => {
    buf = Buffer.concat([buf, d]);
    let end;
    while ((end = buf.indexOf(0)) >= 0) {
      const msg = JSON.parse(buf.subarray(0, end).toString());
      buf = buf.subarray(end + 1);
      if (msg.method) for (const l of listeners) l(msg);
      const w = msg.id && waiting.get(msg.id);
      if (!w) continue;
      waiting.delete(msg.id);
      if (msg.error) w.reject(new Error(w.method + ': ' + msg.error.message));
      else w.resolve(msg.result);
    }
  });
  p.on('exit', () => {
    for (const w of waiting.values()) w.reject(new Error('chromium stopped: ' + log));
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = ++next;
    waiting.set(id, { resolve, reject, method });
    toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  });
  send.on = (listener) => listeners.push(listener);
  return send;
}

// A new tab: page(method, params) for its session, and helpers on it.
async function openTab(send) {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => send(method, params, sessionId);
  await page('Page.enable', {});  // scripts added for new documents run only then
  page.sessionId = sessionId;
  page.targetId = targetId;
  page.evaluate = async (expression) => {
    const r = await page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false });
    if (r.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  };
  // A value of the page, or undefined while a reload is under way.
  page.look = (expression) => page.evaluate(expression).catch(() => undefined);
  page.key = async (code, keyName, vk, holdMs = 60) => {
    // Enter types a return too, as a real key does (a focused button hears it).
    const text = keyName === 'Enter' ? '\r' : undefined;
    await page('Input.dispatchKeyEvent', { type: 'keyDown', code, key: keyName, windowsVirtualKeyCode: vk, text });
    await sleep(holdMs);
    await page('Input.dispatchKeyEvent', { type: 'keyUp', code, key: keyName, windowsVirtualKeyCode: vk });
  };
  // Waits until the expression is truthy; returns its last value.
  page.waitUntil = async (expression, seconds) => {
    let v;
    for (let t = 0; t < seconds * 10; t++) {
      v = await page.look(expression);
      if (v) return v;
      await sleep(100);
    }
    return v;
  };
  page.screen = () => page.look('document.body && document.body.dataset.screen');
  page.waitScreen = (name, seconds = 40) =>
    page.waitUntil(`document.body && document.body.dataset.screen === ${JSON.stringify(name)}`, seconds);
  return page;
}

// Ends the servers: the network is gone for the browser.
async function stopServers() {
  for (const p of servers.splice(0)) {
    const gone = new Promise((r) => (p.exitCode !== null || p.signalCode !== null ? r() : p.once('exit', r)));
    p.removeAllListeners('exit');
    try { process.kill(-p.pid, 'SIGTERM'); } catch (e) {}
    await Promise.race([gone, sleep(3000)]);
  }
}

// Ends every child (each leads its own process group, the browser's helpers included).
async function stopChildren() {
  for (const c of children) {
    const gone = new Promise((r) => (c.exitCode !== null || c.signalCode !== null ? r() : c.once('exit', r)));
    try { process.kill(-c.pid, 'SIGTERM'); } catch (e) {}
    await Promise.race([gone, sleep(3000)]);
    try { process.kill(-c.pid, 'SIGKILL'); } catch (e) {}
  }
  await sleep(200);
}

// The native replay tool's frame after script, in a folder of its own under work
// (prepare(dir) may put files there first), as RGBA bytes. With fileLimitKiB the tool
// runs under that file-size limit (SIGXFSZ ignored), so that a larger file such as a
// save cannot be written.
function nativeFrame(native, work, name, script, prepare, fileLimitKiB) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  if (prepare) prepare(dir);
  fs.writeFileSync(path.join(dir, 'script.txt'), script + 'shot ' + name + '.png\n');
  const tool = [path.join(native, 'vantorel-replay'), '--seed', '4242', '--workdir', dir, 'script.txt'];
  const r = fileLimitKiB
    ? spawnSync('bash', ['-c', `trap '' XFSZ; ulimit -f ${fileLimitKiB}; exec "$0" "$@"`, ...tool],
                { cwd: dir, encoding: 'utf8' })
    : spawnSync(tool[0], tool.slice(1), { cwd: dir, encoding: 'utf8' });
  if (r.status !== 0) throw new Error('the native replay failed: ' + r.stderr);
  return readPng(path.join(dir, name + '.png'));
}

// The share of the mask's pixels the canvas shows in the native frame's colour (within a
// step or two: the browser may round a colour of the canvas).
function agreement(canvas, frame, mask) {
  let same = 0;
  for (const i of mask)
    if (Math.abs(canvas[i] - frame[i]) <= 2 && Math.abs(canvas[i + 1] - frame[i + 1]) <= 2 &&
        Math.abs(canvas[i + 2] - frame[i + 2]) <= 2)
      same++;
  return mask.length ? same / mask.length : 0;
}

// Runs body(t) with t.work (a fresh folder), t.fail(what) and t.check(ok, what); then
// ends the children, removes the folder and exits 1 if anything failed.
function runTest(name, body) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vantorel_' + name.replace(/\W+/g, '_') + '_'));
  let failures = 0;
  const fail = (what) => {
    console.log('FAIL: ' + what);
    failures++;
  };
  const check = (ok, what) => {
    if (!ok) fail(what);
  };
  Promise.resolve()
    .then(() => body({ work, fail, check }))
    .catch((e) => fail(e.stack || String(e)))
    .finally(async () => {
      await stopChildren();
      fs.rmSync(work, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
      console.log(failures ? `${failures} failed` : `${name} passed`);
      process.exit(failures ? 1 : 0);
    });
}

module.exports = { decodePng, readPng, nativeFrame, agreement, runTest, startServer, stopServers, startBrowser, openTab, sleep };

// The browser game in a real browser: Debian's chromium, headless, driven over the
// DevTools protocol on a pipe (no library needed). The served page must show the title,
// start a game on Enter and draw the HUD while the arrows and Space play; a game saved
// in the page must still be there after a reload. The canvas is compared with the native
// replay tool's frames of the same screens, where their text is drawn.
//   node tests/web/browser_test.js SITE_DIR NATIVE_BUILD_DIR
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { nativeFrame, agreement, runTest, startServer, startBrowser, openTab, sleep } = require('./cdp');

const site = path.resolve(process.argv[2] || '');
const native = path.resolve(process.argv[3] || '');
let work, fail;

// ---- the native frames ---------------------------------------------------------------

function replayShot(name, script, save) {
  return nativeFrame(native, work, name, script, save && ((dir) => fs.copyFileSync(save, path.join(dir, 'SaveFile.sav'))));
}

// The text of a screen: the bright pixels of the native frame inside the rectangles.
function textMask(frame, rects) {
  const mask = [];
  for (const [x0, y0, x1, y1] of rects)
    for (let y = y0; y < y1; y++)
      for (let x = x0; x < x1; x++) {
        const i = 4 * (y * 320 + x);
        if (frame[i] + frame[i + 1] + frame[i + 2] >= 3 * 200) mask.push(i);
      }
  return mask;
}

async function main(t) {
  ({ work, fail } = t);
  if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error('no page in ' + site);
  // The native frames: the title without and with a saved game, the start of a game.
  spawnSync(path.join(native, 'web-scenarios'), ['save', path.join(work, 'scenario')], { stdio: 'inherit' });
  const save = path.join(work, 'scenario', 'SaveFile.sav');
  const titleRects = [[80, 150, 300, 185]];
  const title = replayShot('title', '206\n40\n');
  const titleSaved = replayShot('title_saved', '206\n40\n', save);
  const game = replayShot('game', '206\n1 B\n90\n');
  const continued = replayShot('continued', '206\n1 B\n90\n', save);
  const titleMask = textMask(title, titleRects), titleSavedMask = textMask(titleSaved, titleRects);
  const hudRects = [[0, 0, 110, 9], [0, 230, 80, 240]];
  const hudMask = textMask(game, hudRects);
  const help = replayShot('help', '206\n1 B\n90\n1 L\n30\n');
  const helpMask = textMask(help, [[100, 40, 220, 60]]);  // "VANTOREL", "How to play"
  if (titleMask.length < 200 || hudMask.length < 100 || helpMask.length < 100)
    throw new Error('the native frames show no text');

  const port = await startServer(site);
  const send = startBrowser(work);
  const page = await openTab(send);
  const evaluate = page.evaluate;
  // The canvas as RGBA bytes (none while the page is still loading).
  const canvasOnce = async () => Buffer.from(await evaluate(`(() => {
      const c = document.getElementById('screen');
      if (!c) return '';
      const d = c.getContext('2d').getImageData(0, 0, 320, 240).data;
      let s = ''; for (let i = 0; i < d.length; i++) s += String.fromCharCode(d[i]); return btoa(s); })()`), 'base64');
  const canvas = () => canvasOnce().catch(() => Buffer.alloc(0));  // a reload may be under way
  // Waits until the canvas shows the frame's text; returns the agreement reached.
  const waitFor = async (frame, mask, seconds) => {
    let best = 0;
    for (let t = 0; t < seconds * 5; t++) {
      best = Math.max(best, agreement(await canvas(), frame, mask));
      if (best >= 0.97) break;
      await sleep(200);
    }
    return best;
  };
  const key = page.key;
  const frames = () => evaluate('typeof _WebFrames === "function" ? _WebFrames() : 0');

  // 1. The title, then a new game on Enter, played with the arrows and Space.
  await page('Page.navigate', { url: `http://127.0.0.1:${port}/` });
  let a = await waitFor(title, titleMask, 40);
  if (a < 0.97) fail(`the title never showed its menu (best agreement ${a.toFixed(3)})`);
  await key('Enter', 'Enter', 13);
  a = await waitFor(game, hudMask, 40);
  if (a < 0.97) fail(`the game's HUD never showed (best agreement ${a.toFixed(3)})`);
  const f0 = await frames(), t0 = Date.now();
  await key('ArrowRight', 'ArrowRight', 39, 1000);
  await key('Space', ' ', 32, 1000);
  await key('ArrowDown', 'ArrowDown', 40, 1000);
  const fps = ((await frames()) - f0) * 1000 / (Date.now() - t0);
  // The keys started the sound: Web Audio pulls the mixer's buffers, and the music in
  // them is not silence.
  const sound = await evaluate('[!!Module.soundStarted, Module.soundBuffers, Module.soundPeak]');
  if (!sound[0] || sound[1] < 20 || sound[2] < 1000)
    fail(`no sound was mixed (started ${sound[0]}, ${sound[1]} buffers, loudest sample ${sound[2]})`);
  a = agreement(await canvas(), game, hudMask);
  if (a < 0.97) fail(`the HUD is not drawn after playing (agreement ${a.toFixed(3)})`);

  // F1 opens the help and Esc closes it, as the help's keyboard page says.
  await key('F1', 'F1', 112);
  a = await waitFor(help, helpMask, 20);
  if (a < 0.97) fail(`F1 did not open the help (agreement ${a.toFixed(3)})`);
  await key('Escape', 'Escape', 27);
  let helpClosed = false;
  for (let t = 0; t < 50 && !helpClosed; t++) {
    helpClosed = agreement(await canvas(), help, helpMask) < 0.5;
    if (!helpClosed) await sleep(100);
  }
  if (!helpClosed) fail('Esc did not close the help');

  // The volume keys show the volume under the screen for a moment.
  const volumeShown = () => evaluate(`(() => { const v = document.getElementById('volume');
      return v && v.style.visibility === 'visible' ? [document.getElementById('volume-bar').value,
        document.getElementById('volume-text').textContent] : null; })()`);
  if (await volumeShown()) fail('the volume shows before a volume key');
  let shown = null;
  for (let t = 0; t < 20 && !(shown && shown[0] > 64); t++) {
    await key('Equal', '=', 187);
    shown = await volumeShown();
  }
  if (!shown || shown[0] <= 64 || shown[1] !== Math.round(shown[0] * 100 / 128) + '%')
    fail(`the volume key showed no louder volume (${JSON.stringify(shown)})`);
  let hidden = false;
  for (let t = 0; t < 30 && !hidden; t++) {
    hidden = !(await volumeShown());
    if (!hidden) await sleep(100);
  }
  if (!hidden) fail('the volume stays shown');

  // 2. A saved game: the page's store gets the scenario's save (the player on a save
  // point); after a reload the title offers Continue, B on the save point saves, and
  // after another reload the new save is what the store holds.
  const injected = fs.readFileSync(save);
  await evaluate(`new Promise((resolve, reject) => {
      FS.writeFile('/save/SaveFile.sav', Uint8Array.from(atob('${injected.toString('base64')}'), (c) => c.charCodeAt(0)));
      FS.syncfs(false, (e) => e ? reject(e) : resolve(1)); })`);
  await page('Page.reload', {});
  a = await waitFor(titleSaved, titleSavedMask, 40);
  if (a < 0.97) fail(`after a reload the title does not offer Continue (agreement ${a.toFixed(3)})`);
  if (agreement(await canvas(), title, titleMask.filter((i) => !titleSavedMask.includes(i))) > 0.5)
    fail('the title still shows the menu without Continue');
  await key('Enter', 'Enter', 13);  // Continue
  const topRow = textMask(continued, [[0, 0, 110, 9]]);
  a = await waitFor(continued, topRow, 40);
  if (a < 0.97) fail(`the continued game did not start (agreement ${a.toFixed(3)})`);
  await sleep(500);
  await key('KeyB', 'b', 66);  // record the progress
  let synced = 0;
  for (let t = 0; t < 100 && !synced; t++) {
    synced = await evaluate('Module.savesSynced');
    if (!synced) await sleep(200);
  }
  if (!synced) fail('saving on the save point stored nothing in the browser');
  const stored = async () => Buffer.from(await evaluate(`(() => { try { const d = FS.readFile('/save/SaveFile.sav');
      let s = ''; for (let i = 0; i < d.length; i++) s += String.fromCharCode(d[i]); return btoa(s); }
      catch (e) { return ''; } })()`), 'base64');
  const saved = await stored();
  if (saved.equals(injected)) fail('the stored save is still the one put there, not the new one');
  await page('Page.reload', {});
  a = await waitFor(titleSaved, titleSavedMask, 40);
  if (a < 0.97) fail(`after saving and a reload the title does not offer Continue (agreement ${a.toFixed(3)})`);
  if (!(await stored()).equals(saved)) fail('the reload did not keep the save made in the page');

  const size = fs.readdirSync(site).filter((f) => f === 'index.html' || /^vantorel\.\w+\.(js|wasm|data)$/.test(f))
    .reduce((n, f) => n + fs.statSync(path.join(site, f)).size, 0);
  console.log(`web browser test: ${(size / 1048576).toFixed(2)} MiB page, ${fps.toFixed(1)} frames/s while playing, ` +
              `${sound[1]} sound buffers mixed, loudest sample ${sound[2]}`);
  await send('Browser.close').catch(() => {});
}

runTest('web browser test', main);

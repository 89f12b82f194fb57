// The page's keyboard (web/page.js) in a stand-in for the browser: which key events
// reach the game (WebKey) and which the page keeps from the browser.
//   node tests/web/page_keys_test.js
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

function element() {
  return {
    style: {}, hidden: false, textContent: '', value: 0, max: 1, offsetHeight: 0, dataset: {},
    getContext: () => ({ createImageData: () => ({ data: new Uint8Array(4) }), putImageData() {} }),
    addEventListener() {}, focus() {},
  };
}

// The page loaded afresh on the screen given; returns its key listeners and the WebKey
// calls they make.
function loadPage(screen) {
  const listeners = {}, calls = [];
  const body = element();
  const sandbox = {
    console, Math, JSON, setInterval: () => 0, clearInterval() {}, setTimeout: () => 0, clearTimeout() {},
    performance: { now: () => 0 },
    window: { addEventListener: (type, f) => { listeners[type] = f; }, innerWidth: 800, innerHeight: 600 },
    document: { getElementById: element, body, addEventListener() {}, querySelectorAll: () => [] },
    navigator: {},
    Module: { calledRun: true },
    // The game takes the arrows and Escape, as its key table does.
    ccall: (name, ret, types, args) => {
      calls.push(args.join(' '));
      return /^(Arrow|Escape|Tab)/.test(args[0]) ? 1 : 0;
    },
  };
  vm.runInNewContext(fs.readFileSync(path.join(__dirname, '..', '..', 'web', 'page.js'), 'utf8'), sandbox);
  body.dataset.screen = screen;
  return { listeners, calls };
}

function event(code, mods = {}) {
  const e = { code, ctrlKey: false, altKey: false, metaKey: false, repeat: false, prevented: false, ...mods };
  e.preventDefault = () => { e.prevented = true; };
  return e;
}

let failures = 0;
const cases = [
  // [what, events as [type, code, modifiers], the WebKey calls expected, the screen]
  ['a key held and let go', [['keydown', 'ArrowLeft'], ['keyup', 'ArrowLeft']], ['ArrowLeft 1', 'ArrowLeft 0']],
  ['let go while Ctrl is held', [['keydown', 'ArrowLeft'], ['keydown', 'ControlLeft', { ctrlKey: true }],
    ['keyup', 'ArrowLeft', { ctrlKey: true }], ['keyup', 'ControlLeft']], ['ArrowLeft 1', 'ArrowLeft 0', 'ControlLeft 0']],
  ['let go while Alt is held', [['keydown', 'ArrowUp'], ['keyup', 'ArrowUp', { altKey: true }]], ['ArrowUp 1', 'ArrowUp 0']],
  ['a browser shortcut', [['keydown', 'KeyR', { ctrlKey: true }], ['keydown', 'ArrowLeft', { altKey: true }]], []],
  ['a key repeat', [['keydown', 'ArrowDown'], ['keydown', 'ArrowDown', { repeat: true }]], ['ArrowDown 1']],
  // Tab is the map in play; elsewhere it moves through the page's own controls.
  ['Tab in play', [['keydown', 'Tab'], ['keyup', 'Tab']], ['Tab 1', 'Tab 0'], 'game'],
  ['Tab on the title', [['keydown', 'Tab'], ['keyup', 'Tab']], [], 'menu'],
  ['keys on the play-again screen', [['keydown', 'Escape'], ['keyup', 'Escape']], [], 'ended'],
];
for (const [what, events, expected, screen = 'game'] of cases) {
  const { listeners, calls } = loadPage(screen);
  const sent = events.map(([type, code, mods]) => {
    const e = event(code, mods);
    listeners[type](e);
    return e;
  });
  if (JSON.stringify(calls) !== JSON.stringify(expected)) {
    console.log(`FAIL: ${what}: the game got ${JSON.stringify(calls)}, not ${JSON.stringify(expected)}`);
    failures++;
  }
  // What the game takes, the browser does not act on too; a shortcut stays the browser's.
  sent.forEach((e, i) => {
    const shortcut = events[i][0] === 'keydown' && (e.ctrlKey || e.altKey);
    const wanted = !shortcut && /^(Arrow|Escape|Tab)/.test(e.code) && calls.length > 0;
    if (e.prevented !== wanted) {
      console.log(`FAIL: ${what}: ${events[i][0]} ${e.code} ${e.prevented ? 'kept from' : 'left to'} the browser`);
      failures++;
    }
  });
}
console.log(failures ? `${failures} failed` : 'the page passes its keys on as it should');
process.exit(failures ? 1 : 0);

// The kit's module in Node: outside the shell every call rejects at once;
// over a stand-in for the page globals, calls become the messages a page
// would build by hand, and rejections keep the shell's text. The real engine
// and the real shell: tests/e2e/page_kit_test.cpp.
import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';

import * as kit from '../qelvo-page-kit.js';
import { everyCall } from './every_call.mjs';

const calls = everyCall(kit);

// Settles before anything else the event loop has queued, or says "pending".
async function atOnce(promise) {
  const pending = Symbol('pending');
  const timer = new Promise((resolve) => setImmediate(() => resolve(pending)));
  promise.catch(() => {});
  const first = await Promise.race([promise.then((ok) => ({ ok }), (err) => ({ err })), timer]);
  return first === pending ? 'pending' : first;
}

test('outside the shell the desktop test says no and every call rejects at once', async () => {
  assert.equal(kit.isDesktopShell(), false);
  assert.equal(kit.currentWindowLabel(), null);
  assert.deepEqual(kit.windowLabels(), []);
  assert.equal(Object.keys(calls).length, 34);
  for (const [name, call] of Object.entries(calls)) {
    const outcome = await atOnce(call());
    assert.notEqual(outcome, 'pending', name);
    assert.ok(outcome.err instanceof kit.QelvoError, name);
    assert.equal(outcome.err.kind, 'outside-shell', name);
    assert.ok(outcome.err.message.endsWith(kit.OUTSIDE_SHELL_TEXT), name);
    assert.equal(outcome.err.text, outcome.err.message, name);
  }
});

// A stand-in for the shell's page globals: records each message, answers
// from `answer`.
function installShell(answer) {
  const sent = [];
  let nextId = 1;
  globalThis.__QELVO__ = {
    transformCallback(callback) {
      const id = nextId++;
      Object.defineProperty(globalThis, '_' + id, { value: callback, configurable: true });
      return id;
    },
  };
  globalThis.__QELVO_METADATA__ = {
    __windows: [{ label: 'main' }],
    __currentWindow: { label: 'main' },
  };
  globalThis.__QELVO_INVOKE__ = (cmd, args = {}) => {
    args.cmd = cmd;
    sent.push(structuredClone(args));
    return answer(args);
  };
  return sent;
}

afterEach(() => {
  for (const name of ['__QELVO__', '__QELVO_METADATA__', '__QELVO_INVOKE__']) delete globalThis[name];
});

test('calls are the messages a page builds by hand', async () => {
  const sent = installShell(() => Promise.resolve(null));
  assert.equal(kit.isDesktopShell(), true);
  assert.equal(kit.currentWindowLabel(), 'main');
  assert.deepEqual(kit.windowLabels(), ['main']);
  await kit.greet('World');
  await kit.app.getShellVersion();
  await kit.getWindow('main').innerSize();
  await kit.getCurrentWindow().theme();
  await kit.shell.open('mailto:ab', 'xdg-open');
  await kit.emit('ping');
  await kit.emitTo('main', 'ping', { a: 1 });
  assert.deepEqual(sent, [
    { name: 'World', cmd: 'greet' },
    { __qelvoModule: 'App', message: { cmd: 'getShellVersion' }, cmd: 'qelvo' },
    {
      __qelvoModule: 'Window',
      message: { cmd: 'manage', data: { label: 'main', cmd: { type: 'innerSize' } } },
      cmd: 'qelvo',
    },
    {
      __qelvoModule: 'Window',
      message: { cmd: 'manage', data: { label: null, cmd: { type: 'theme' } } },
      cmd: 'qelvo',
    },
    { __qelvoModule: 'Shell', message: { cmd: 'open', path: 'mailto:ab', with: 'xdg-open' }, cmd: 'qelvo' },
    { __qelvoModule: 'Event', message: { cmd: 'emit', event: 'ping' }, cmd: 'qelvo' },
    {
      __qelvoModule: 'Event',
      message: { cmd: 'emit', event: 'ping', windowLabel: 'main', payload: { a: 1 } },
      cmd: 'qelvo',
    },
  ]);
});

test('a rejection keeps the shell text whole and says what kind it is', async () => {
  const texts = {
    "'window > setTitle' not in the allowlist (https://chat.qelvo.com/docs/desktop/allowlist)":
      'refused',
    'The `Dialog` module is not enabled. You must enable one of its APIs in the allowlist.':
      'refused',
    'Scope not defined for window `main` and URL `https://x.test/`. See a and b': 'remote-page',
    'Not allowed by the scope': 'remote-page',
    'invalid args `name` for command `greet`: command greet missing required key name': 'invalid',
    'command Greet not found': 'invalid',
    'Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.': 'invalid',
    'unknown program name: edge': 'invalid',
    'webview not found: invalid label or it was closed': 'failed',
    'runtime error: failed to send message to the webview': 'failed',
    'shell error: failed to open: Scoped command argument at position 0 was found, but failed regex validation x':
      'failed',
  };
  for (const [text, kind] of Object.entries(texts)) {
    installShell(() => Promise.reject(text));
    const error = await kit.greet('x').catch((e) => e);
    assert.ok(error instanceof kit.QelvoError);
    assert.ok(error instanceof Error);
    assert.equal(error.message, text);
    assert.equal(error.text, text);
    assert.equal(error.raw, text);
    assert.equal(error.kind, kind, text);
    assert.equal(error.command, 'greet');
    assert.equal(error.api, kind === 'refused' && text.startsWith("'") ? 'window > setTitle' : null);
  }
  // The invoke function's own Error keeps its message.
  installShell(() => Promise.reject(new Error('Invalid argument type.')));
  const error = await kit.invokeRaw('x').catch((e) => e);
  assert.equal(error.text, 'Invalid argument type.');
  assert.equal(error.kind, 'invalid');
  assert.ok(error.raw instanceof Error);
});

test('listen hands events to the handler and its function unlistens and forgets the callback', async () => {
  let handlerId = null;
  const sent = installShell((args) => {
    if (args.message.cmd === 'listen') {
      handlerId = args.message.handler;
      return Promise.resolve(77);
    }
    return Promise.resolve(null);
  });
  const heard = [];
  const stop = await kit.listen(kit.SystemEvent.Resize, (e) => heard.push(e.payload), {
    target: 'main',
  });
  assert.equal(stop.listenerId, 77);
  assert.deepEqual(sent[0].message, {
    cmd: 'listen',
    event: 'qelvo://resize',
    windowLabel: 'main',
    handler: handlerId,
  });
  globalThis['_' + handlerId]({ event: 'qelvo://resize', windowLabel: 'main', payload: { width: 1, height: 2 }, id: 77 });
  assert.deepEqual(heard, [{ width: 1, height: 2 }]);
  assert.equal(await stop(), null);
  assert.deepEqual(sent[1].message, { cmd: 'unlisten', event: 'qelvo://resize', eventId: 77 });
  assert.equal(Object.hasOwn(globalThis, '_' + handlerId), false);
});

test('once hears one event, also one that arrives before the shell answers the listen', async () => {
  let handlerId = null;
  let answerListen = null;
  const sent = installShell((args) => {
    if (args.message.cmd === 'listen') {
      handlerId = args.message.handler;
      return new Promise((resolve) => {
        answerListen = () => resolve(5);
      });
    }
    return Promise.resolve(null);
  });
  const heard = [];
  const pending = kit.once('ping', (e) => heard.push(e.payload));
  globalThis['_' + handlerId]({ event: 'ping', windowLabel: 'main', payload: 1, id: 5 });
  globalThis['_' + handlerId]({ event: 'ping', windowLabel: 'main', payload: 2, id: 5 });
  answerListen();
  const stop = await pending;
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(heard, [1]);
  assert.equal(stop.listenerId, 5);
  assert.deepEqual(sent[1].message, { cmd: 'unlisten', event: 'ping', eventId: 5 });
});

test('a handler that throws does not keep the event from the other listeners', async () => {
  const handlers = [];
  installShell((args) => {
    if (args.message.cmd === 'listen') handlers.push(globalThis['_' + args.message.handler]);
    return Promise.resolve(handlers.length);
  });
  const reported = [];
  const saved = globalThis.reportError;
  globalThis.reportError = (error) => reported.push(error.message);
  try {
    await kit.listen('ping', () => {
      throw new Error('boom');
    });
    assert.doesNotThrow(() => handlers[0]({ event: 'ping', windowLabel: 'main', payload: null, id: 1 }));
    assert.deepEqual(reported, ['boom']);
  } finally {
    globalThis.reportError = saved;
  }
});

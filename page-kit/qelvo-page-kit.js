// QelvoChat page kit: typed calls from a hosted page to the desktop shell.
//
// A client of the page globals that the shell injects into every document
// (docs/page-api.md, "The raw globals"); it adds nothing to the shell. Every
// call goes through window.__QELVO_INVOKE__ exactly as a hand-built call
// would, so its answer is the shell's answer. Types: qelvo-page-kit.d.ts.
//
// Outside the shell (a plain browser, a frame, Node) isDesktopShell() is
// false and every call returns a Promise that is already rejected.

const INVOKE = '__QELVO_INVOKE__';
const NAMESPACE = '__QELVO__';
const METADATA = '__QELVO_METADATA__';
const MODULE_FIELD = '__qelvoModule';
const MODULE_COMMAND = 'qelvo';

export const SYSTEM_EVENT_PREFIX = 'qelvo://';

export const SystemEvent = Object.freeze({
  Resize: 'qelvo://resize',
  Move: 'qelvo://move',
  Focus: 'qelvo://focus',
  Blur: 'qelvo://blur',
  ScaleChange: 'qelvo://scale-change',
  ThemeChanged: 'qelvo://theme-changed',
  FileDropHover: 'qelvo://file-drop-hover',
  FileDrop: 'qelvo://file-drop',
  FileDropCancelled: 'qelvo://file-drop-cancelled',
  CloseRequested: 'qelvo://close-requested',
  Destroyed: 'qelvo://destroyed',
});

// ---------------------------------------------------------------- errors

export const OUTSIDE_SHELL_TEXT =
  'not running inside the QelvoChat desktop shell (this page has no window.__QELVO_INVOKE__)';

// The shell's texts, by what a caller can do about them. The text itself is
// always kept whole; the kind is read from its start.
const KINDS = [
  ['refused', /^'[^']*' not in the allowlist \(/],
  ['refused', /^The `[^`]*` module is not enabled\. /],
  ['remote-page', /^Scope not defined for /],
  ['remote-page', /^Not allowed by the scope$/],
  [
    'invalid',
    /^(invalid args `|unknown variant `|missing field `|invalid type: |duplicate field `|JSON error: |unknown API: |command .* not found$|plugin .* not found$|Event name must include |Window label must include |unknown program name: |Invalid argument type\.$)/s,
  ],
];

function kindOf(text) {
  for (const [kind, pattern] of KINDS) {
    if (pattern.test(text)) return kind;
  }
  return 'failed';
}

export class QelvoError extends Error {
  constructor(text, command, kind = kindOf(text), raw = text) {
    super(text);
    this.name = 'QelvoError';
    this.text = text;
    this.kind = kind;
    this.command = command;
    const refused = /^'([^']*)' not in the allowlist \(/.exec(text);
    this.api = refused ? refused[1] : null;
    this.raw = raw;
  }
}

function textOf(reason) {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  try {
    const json = JSON.stringify(reason);
    if (json !== undefined) return json;
  } catch {
    // falls through
  }
  return String(reason);
}

function outsideShell(command) {
  return Promise.reject(
    new QelvoError(command + ': ' + OUTSIDE_SHELL_TEXT, command, 'outside-shell', undefined),
  );
}

// ------------------------------------------------------------ the bridge

export function isDesktopShell() {
  const g = globalThis;
  const bridge = g[NAMESPACE];
  const metadata = g[METADATA];
  return (
    typeof g[INVOKE] === 'function' &&
    bridge !== null &&
    typeof bridge === 'object' &&
    typeof bridge.transformCallback === 'function' &&
    metadata !== null &&
    typeof metadata === 'object'
  );
}

export function currentWindowLabel() {
  if (!isDesktopShell()) return null;
  const current = globalThis[METADATA].__currentWindow;
  return current && typeof current.label === 'string' ? current.label : null;
}

export function windowLabels() {
  if (!isDesktopShell()) return [];
  const windows = globalThis[METADATA].__windows;
  return Array.isArray(windows) ? windows.map((w) => w.label) : [];
}

// Every call ends here: one request through the invoke function, its
// rejection turned into a QelvoError that keeps the shell's text.
function call(command, cmd, args) {
  if (!isDesktopShell()) return outsideShell(command);
  let pending;
  try {
    pending = globalThis[INVOKE](cmd, args);
  } catch (reason) {
    pending = Promise.reject(reason);
  }
  return Promise.resolve(pending).then(undefined, (reason) => {
    const text = textOf(reason);
    throw new QelvoError(text, command, kindOf(text), reason);
  });
}

function callModule(command, moduleName, message) {
  return call(command, MODULE_COMMAND, { [MODULE_FIELD]: moduleName, message: message });
}

export function invokeRaw(cmd, args = {}) {
  return call(typeof cmd === 'string' ? cmd : 'invokeRaw', cmd, args);
}

export function moduleRaw(moduleName, message) {
  const name = message !== null && typeof message === 'object' ? message.cmd : undefined;
  return callModule(moduleName + '.' + name, moduleName, message);
}

// ------------------------------------------------------------ greet, App

export function greet(name) {
  return call('greet', 'greet', { name: name });
}

export const app = Object.freeze({
  getAppVersion: () => callModule('App.getAppVersion', 'App', { cmd: 'getAppVersion' }),
  getAppName: () => callModule('App.getAppName', 'App', { cmd: 'getAppName' }),
  getShellVersion: () => callModule('App.getShellVersion', 'App', { cmd: 'getShellVersion' }),
});

// ---------------------------------------------------------------- Window

// The twenty read-only queries; each QelvoWindow method is named after its
// "type".
const WINDOW_QUERIES = [
  'scaleFactor',
  'innerPosition',
  'outerPosition',
  'innerSize',
  'outerSize',
  'isFullscreen',
  'isMinimized',
  'isMaximized',
  'isFocused',
  'isDecorated',
  'isResizable',
  'isMaximizable',
  'isMinimizable',
  'isClosable',
  'isVisible',
  'title',
  'currentMonitor',
  'primaryMonitor',
  'availableMonitors',
  'theme',
];

export class QelvoWindow {
  // null: the window of the calling page.
  constructor(label = null) {
    this.label = label;
    Object.freeze(this);
  }
}
for (const type of WINDOW_QUERIES) {
  Object.defineProperty(QelvoWindow.prototype, type, {
    value: function () {
      return callModule('Window.' + type, 'Window', {
        cmd: 'manage',
        data: { label: this.label, cmd: { type: type } },
      });
    },
  });
}
Object.freeze(QelvoWindow.prototype);

export function getCurrentWindow() {
  return new QelvoWindow(null);
}

export function getWindow(label) {
  return new QelvoWindow(label);
}

// ----------------------------------------------------- Shell, Notification

export const shell = Object.freeze({
  open: (path, openWith) =>
    callModule(
      'Shell.open',
      'Shell',
      openWith === undefined ? { cmd: 'open', path: path } : { cmd: 'open', path: path, with: openWith },
    ),
});

export const notification = Object.freeze({
  isNotificationPermissionGranted: () =>
    callModule('Notification.isNotificationPermissionGranted', 'Notification', {
      cmd: 'isNotificationPermissionGranted',
    }),
  requestNotificationPermission: () =>
    callModule('Notification.requestNotificationPermission', 'Notification', {
      cmd: 'requestNotificationPermission',
    }),
});

// ---------------------------------------------------------------- events

// A throwing handler must not keep older listeners of the same event from
// hearing it: the shell's delivery function calls them one after another.
function reportLater(error) {
  if (typeof globalThis.reportError === 'function') {
    globalThis.reportError(error);
  } else {
    setTimeout(() => {
      throw error;
    });
  }
}

export function unlisten(event, listenerId) {
  return callModule('Event.unlisten', 'Event', {
    cmd: 'unlisten',
    event: event,
    eventId: listenerId,
  });
}

export function listen(event, handler, options) {
  if (!isDesktopShell()) return outsideShell('Event.listen');
  const target = options && options.target != null ? options.target : null;
  const callbackId = globalThis[NAMESPACE].transformCallback((eventData) => {
    try {
      handler(eventData);
    } catch (error) {
      reportLater(error);
    }
  }, false);
  // The page's listener registry holds the handler itself, so the window
  // property can go once the shell has answered.
  const forget = () => Reflect.deleteProperty(globalThis, '_' + callbackId);
  return callModule('Event.listen', 'Event', {
    cmd: 'listen',
    event: event,
    windowLabel: target,
    handler: callbackId,
  }).then(
    (listenerId) => {
      const stop = () => unlisten(event, listenerId).finally(forget);
      Object.defineProperty(stop, 'listenerId', { value: listenerId, enumerable: true });
      return stop;
    },
    (error) => {
      forget();
      throw error;
    },
  );
}

export function once(event, handler, options) {
  if (!isDesktopShell()) return outsideShell('Event.listen');
  let heard = false;
  let stop = null;
  const stopQuietly = () => {
    stop().catch(() => {});
  };
  return listen(
    event,
    (eventData) => {
      if (heard) return;
      heard = true;
      if (stop) stopQuietly();
      handler(eventData);
    },
    options,
  ).then((unlistenFn) => {
    stop = unlistenFn;
    // Heard before the shell answered the listen: stop now.
    if (heard) stopQuietly();
    return unlistenFn;
  });
}

export function emit(event, payload) {
  const message = { cmd: 'emit', event: event };
  if (payload !== undefined) message.payload = payload;
  return callModule('Event.emit', 'Event', message);
}

export function emitTo(windowLabel, event, payload) {
  const message = { cmd: 'emit', event: event, windowLabel: windowLabel };
  if (payload !== undefined) message.payload = payload;
  return callModule('Event.emit', 'Event', message);
}

// @ts-check
// The tour: every kit function, its answer shown as it comes. Type-checked
// against the kit's declarations by the page_kit_types test.
import {
  QelvoError,
  SystemEvent,
  app,
  currentWindowLabel,
  emit,
  emitTo,
  getCurrentWindow,
  greet,
  isDesktopShell,
  listen,
  moduleRaw,
  notification,
  once,
  shell,
  windowLabels,
} from '../qelvo-page-kit.js';

/** @param {unknown} value */
const text = (value) => (typeof value === 'string' ? value : JSON.stringify(value));

/** @param {unknown} error */
const failure = (error) =>
  error instanceof QelvoError ? `${error.kind}: ${error.text}` : `error: ${String(error)}`;

/**
 * @param {string} name
 * @param {string} value
 * @param {boolean} [failed]
 */
function show(name, value, failed = false) {
  for (const element of document.querySelectorAll(`[data-answer="${name}"]`)) {
    element.textContent = value;
    element.classList.toggle('error', failed);
  }
}

/**
 * Shows what a call answers, or its rejection.
 * @param {string} name
 * @param {() => Promise<unknown>} call
 */
async function answer(name, call) {
  try {
    show(name, text(await call()));
  } catch (error) {
    show(name, failure(error), true);
  }
}

// The twenty Window queries, in a table that follows the window.
const win = getCurrentWindow();
/** @type {Record<string, () => Promise<unknown>>} */
const queries = {
  innerSize: () => win.innerSize(),
  outerSize: () => win.outerSize(),
  innerPosition: () => win.innerPosition(),
  outerPosition: () => win.outerPosition(),
  scaleFactor: () => win.scaleFactor(),
  title: () => win.title(),
  theme: () => win.theme(),
  isFocused: () => win.isFocused(),
  isVisible: () => win.isVisible(),
  isMaximized: () => win.isMaximized(),
  isMinimized: () => win.isMinimized(),
  isFullscreen: () => win.isFullscreen(),
  isDecorated: () => win.isDecorated(),
  isResizable: () => win.isResizable(),
  isMaximizable: () => win.isMaximizable(),
  isMinimizable: () => win.isMinimizable(),
  isClosable: () => win.isClosable(),
  currentMonitor: () => win.currentMonitor(),
  primaryMonitor: () => win.primaryMonitor(),
  availableMonitors: () => win.availableMonitors(),
};

const table = /** @type {HTMLTableSectionElement} */ (document.querySelector('#window tbody'));
/** @type {Map<string, HTMLTableCellElement>} */
const cells = new Map();
for (const name of Object.keys(queries)) {
  const row = table.insertRow();
  row.insertCell().textContent = name + '()';
  const cell = row.insertCell();
  cell.dataset.answer = 'window.' + name;
  cell.textContent = '…';
  cells.set(name, cell);
}

let refreshing = Promise.resolve();
function refreshWindow() {
  refreshing = refreshing.then(() =>
    Promise.all(
      Object.entries(queries).map(async ([name, query]) => {
        const cell = /** @type {HTMLTableCellElement} */ (cells.get(name));
        let value;
        try {
          value = text(await query());
        } catch (error) {
          value = failure(error);
        }
        const row = /** @type {HTMLTableRowElement} */ (cell.parentElement);
        row.classList.toggle('changed', cell.textContent !== '…' && cell.textContent !== value);
        cell.textContent = value;
      }),
    ).then(() => undefined),
  );
  return refreshing;
}

// Every event as it arrives, newest first.
const log = /** @type {HTMLOListElement} */ (document.querySelector('#events'));
/**
 * @param {string} line
 */
function logLine(line) {
  const item = document.createElement('li');
  item.textContent = `${new Date().toLocaleTimeString()} ${line}`;
  log.prepend(item);
  while (log.children.length > 60) log.lastElementChild?.remove();
}

async function tour() {
  const inShell = isDesktopShell();
  show(
    'where',
    inShell
      ? `isDesktopShell() → true: inside the QelvoChat desktop shell, window "${currentWindowLabel()}"`
      : 'isDesktopShell() → false: a plain browser; every call below rejects at once',
  );
  show('currentWindowLabel', text(currentWindowLabel()));
  show('windowLabels', text(windowLabels()));

  await Promise.all([
    answer('getAppName', () => app.getAppName()),
    answer('getAppVersion', () => app.getAppVersion()),
    answer('getShellVersion', () => app.getShellVersion()),
    answer('greet', () => greet('World')),
    answer('isNotificationPermissionGranted', () => notification.isNotificationPermissionGranted()),
    answer('requestNotificationPermission', () => notification.requestNotificationPermission()),
    answer('refused', () =>
      moduleRaw('Window', { cmd: 'manage', data: { cmd: { type: 'setTitle', payload: 'x' } } }),
    ),
    refreshWindow(),
  ]);

  const form = /** @type {HTMLFormElement} */ (document.querySelector('#greet'));
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const name = /** @type {HTMLInputElement} */ (form.elements.namedItem('name')).value;
    answer('greet', () => greet(name));
  });

  /** @type {(label: string) => (e: import('../qelvo-page-kit.js').QelvoEvent<unknown>) => void} */
  const logger = (label) => (e) => logLine(`${label} ${e.event} from ${e.windowLabel}: ${text(e.payload)}`);
  try {
    // The system events, each with its own payload type.
    await listen(SystemEvent.Resize, (e) => {
      logLine(`resize ${e.payload.width} × ${e.payload.height}`);
      refreshWindow();
    });
    await listen(SystemEvent.Move, (e) => {
      logLine(`move to ${e.payload.x}, ${e.payload.y}`);
      refreshWindow();
    });
    await listen(SystemEvent.Focus, () => {
      logLine('focus');
      refreshWindow();
    });
    await listen(SystemEvent.Blur, () => {
      logLine('blur');
      refreshWindow();
    });
    await listen(SystemEvent.ScaleChange, (e) => {
      logLine(`scale ${e.payload.scaleFactor}, ${e.payload.size.width} × ${e.payload.size.height}`);
      refreshWindow();
    });
    await listen(SystemEvent.ThemeChanged, (e) => {
      logLine(`theme ${e.payload}`);
      refreshWindow();
    });
    await listen(SystemEvent.FileDropHover, (e) => logLine(`files over: ${e.payload.join(', ')}`));
    await listen(SystemEvent.FileDrop, (e) => logLine(`files dropped: ${e.payload.join(', ')}`));
    await listen(SystemEvent.FileDropCancelled, () => logLine('file drag left'));
    await listen('tour:ping', logger('listen'));
    logLine('listening to every system event and to "tour:ping"');
  } catch (error) {
    logLine(failure(error));
  }

  let pings = 0;
  document.querySelector('#emit')?.addEventListener('click', () => {
    emit('tour:ping', { n: ++pings }).catch((error) => logLine(failure(error)));
  });
  document.querySelector('#emit-to')?.addEventListener('click', () => {
    emitTo('main', 'tour:ping', { n: ++pings, to: 'main' }).catch((error) => logLine(failure(error)));
  });
  document.querySelector('#once')?.addEventListener('click', () => {
    once('tour:ping', logger('once')).then(
      () => logLine('once: waiting for the next "tour:ping"'),
      (error) => logLine(failure(error)),
    );
  });
  document.querySelector('#open')?.addEventListener('click', () => {
    show('open', 'opening…');
    answer('open', () => shell.open('https://example.com/'));
  });

  document.documentElement.dataset.tour = 'ready';
}

tour();

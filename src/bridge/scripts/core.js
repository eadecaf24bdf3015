// Commands and callbacks, and the browser behaviours that go through the shell
// instead: new-tab links, drag regions, notifications, dialogs and printing.
(function () {
  const namespaceName = __QELVO_CONST_namespaceObject__;
  const entryName = __QELVO_CONST_entryFunction__;
  const invokeName = __QELVO_CONST_invokeFunction__;
  const moduleField = __QELVO_CONST_moduleField__;
  const moduleCommand = __QELVO_CONST_reservedCommand__;
  const dragRegionAttribute = __QELVO_CONST_dragRegionAttribute__;
  const osName = 'windows';
  const schemeWord = __QELVO_CONST_schemeWord__;

  if (window[namespaceName] === void 0) {
    Object.defineProperty(window, namespaceName, { value: {} });
  }
  const bridge = window[namespaceName];

  // Both web views serve custom protocols under a .localhost host name.
  bridge.convertFileSrc = function (filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    return osName === 'windows'
      ? schemeWord + '://' + protocol + '.localhost/' + path
      : protocol + '://localhost/' + path;
  };

  // Callback ids come from the system's random source a block at a time: a
  // typed array made for every id cost each request more than the id did.
  const randomIds = new Uint32Array(64);
  let nextRandomId = randomIds.length;
  function randomId() {
    if (nextRandomId === randomIds.length) {
      window.crypto.getRandomValues(randomIds);
      nextRandomId = 0;
    }
    return randomIds[nextRandomId++];
  }

  const hasOwn = Object.prototype.hasOwnProperty;

  // Replies arrive as calls of window["_" + id]. The property cannot be
  // overwritten, only removed, so one reply cannot be redirected to another
  // callback. With thousands of requests pending two random ids meet now and
  // then, and the later definition would take the earlier request's reply: an
  // id whose property is taken moves on to the next free one.
  bridge.transformCallback = function (callback, once) {
    let id = randomId();
    while (hasOwn.call(window, '_' + id)) id = (id + 1) >>> 0;
    const property = '_' + id;
    Object.defineProperty(window, property, {
      value: (result) => {
        if (once) Reflect.deleteProperty(window, property);
        return callback && callback(result);
      },
      writable: false,
      configurable: true,
    });
    return id;
  };

  // Only a page that removed or delayed the entry function ever needs this.
  const waiting = [];
  let polling = false;
  function whenEntryExists(send) {
    waiting.push(send);
    if (polling) return;
    polling = true;
    const timer = setInterval(() => {
      if (!window[entryName]) return;
      clearInterval(timer);
      for (const queued of waiting.splice(0)) queued();
    }, 50);
  }

  window[invokeName] = function (cmd, args = {}) {
    return new Promise((resolve, reject) => {
      const callback = bridge.transformCallback((result) => {
        resolve(result);
        Reflect.deleteProperty(window, '_' + error);
      }, true);
      const error = bridge.transformCallback((reason) => {
        reject(reason);
        Reflect.deleteProperty(window, '_' + callback);
      }, true);

      if (typeof cmd === 'string') {
        args.cmd = cmd;
      } else if (typeof cmd === 'object') {
        args = cmd;
      } else {
        reject(new Error('Invalid argument type.'));
        return;
      }

      // Spread, not assignment: a member named "__proto__" stays a member.
      const message = { ...args, callback: callback, error: error };
      const send = () => window[entryName](message);
      if (window[entryName]) {
        send();
      } else {
        whenEntryExists(send);
      }
    });
  };

  function sendToModule(moduleName, message) {
    return window[invokeName](moduleCommand, { [moduleField]: moduleName, message: message });
  }

  // A link that would open a new tab opens in the user's own browser or mail
  // program instead: the shell has no tabs.
  const externalPrefixes = ['http://', 'https://', 'mailto:', 'tel:'];
  function opensNewTab(anchor) {
    if (anchor.target) return anchor.target === '_blank';
    const base = document.querySelector('head base');
    return base !== null && base.target === '_blank';
  }
  function interceptLinks() {
    const body = document.querySelector('body');
    if (!body) return;
    body.addEventListener('click', (e) => {
      for (let element = e.target; element; element = element.parentElement) {
        if (typeof element.matches !== 'function' || !element.matches('a')) continue;
        const href = element.href;
        if (
          typeof href === 'string' &&
          externalPrefixes.some((prefix) => href.startsWith(prefix)) &&
          opensNewTab(element)
        ) {
          sendToModule('Shell', { cmd: 'open', path: href });
          e.preventDefault();
        }
        break;
      }
    });
  }
  if (document.readyState === 'complete' || document.readyState === 'interactive') {
    interceptLinks();
  } else {
    window.addEventListener('DOMContentLoaded', interceptLinks, true);
  }

  // Only the marked element itself counts, so its children stay clickable.
  document.addEventListener('mousedown', (e) => {
    const target = e.target;
    if (
      typeof target.hasAttribute !== 'function' ||
      !target.hasAttribute(dragRegionAttribute) ||
      e.button !== 0 ||
      (e.detail !== 1 && e.detail !== 2)
    ) {
      return;
    }
    e.preventDefault();
    e.stopImmediatePropagation();
    const type = e.detail === 2 ? '__toggleMaximize' : 'startDragging';
    sendToModule('Window', { cmd: 'manage', data: { cmd: { type: type } } });
  });

  // Page code may read the permission but only the shell's answers change it.
  let permissionValue = 'default';
  let permissionWritable = false;
  function setPermission(value) {
    permissionWritable = true;
    try {
      notification.permission = value;
    } finally {
      permissionWritable = false;
    }
  }

  const notification = function (title, options) {
    const notificationOptions = options || {};
    notificationOptions.title = title;
    Object.freeze(notificationOptions);
    sendToModule('Notification', { cmd: 'notification', options: notificationOptions });
  };
  notification.requestPermission = function () {
    return sendToModule('Notification', { cmd: 'requestNotificationPermission' }).then(
      (response) => {
        setPermission(response);
        return response;
      },
    );
  };
  Object.defineProperty(notification, 'permission', {
    enumerable: true,
    get: () => permissionValue,
    set: (value) => {
      if (!permissionWritable) throw new Error('Readonly property');
      permissionValue = value;
    },
  });
  window.Notification = notification;
  if (permissionValue === 'default') {
    sendToModule('Notification', { cmd: 'isNotificationPermissionGranted' }).then((response) => {
      setPermission(response === null ? 'default' : response ? 'granted' : 'denied');
    });
  }

  window.alert = function (message) {
    sendToModule('Dialog', { cmd: 'messageDialog', message: message.toString() });
  };
  window.confirm = function (message) {
    return sendToModule('Dialog', { cmd: 'confirmDialog', message: message.toString() });
  };

  if (navigator.userAgent.includes('Mac')) {
    window.print = function () {
      return sendToModule('Window', { cmd: 'manage', data: { cmd: { type: 'print' } } });
    };
  }
})();

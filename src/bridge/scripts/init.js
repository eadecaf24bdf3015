// The page half of the bridge. Runs in every document before the document's
// own scripts; everything it defines lives and dies with that document.
(function () {
  /*@freeze@*/

  // Developer hot keys would go here; this build has none.
  (function () {})();

  const patternName = __QELVO_CONST_patternDescriptor__;
  const entryName = __QELVO_CONST_entryFunction__;
  const postMessageName = __QELVO_CONST_postMessageFunction__;
  const namespaceName = __QELVO_CONST_namespaceObject__;
  const registryName = __QELVO_CONST_listenerRegistry__;
  const deliveryName = __QELVO_CONST_eventDeliveryFunction__;
  const invokeName = __QELVO_CONST_invokeFunction__;
  const pageLoadCommand = __QELVO_CONST_pageLoadCommand__;
  const brownfield = __QELVO_CONST_patternWord__;

  function deepFreeze(object) {
    for (const name of Object.getOwnPropertyNames(object)) {
      const value = object[name];
      if (value && typeof value === 'object') deepFreeze(value);
    }
    return Object.freeze(object);
  }

  Object.defineProperty(window, patternName, {
    value: deepFreeze({ pattern: brownfield }),
  });

  // The descriptor is frozen for good, so one look decides the path.
  const pattern = window[patternName].pattern;
  Object.defineProperty(window, entryName, {
    value: Object.freeze(function (message) {
      if (pattern === brownfield) window[postMessageName](message);
    }),
  });

  (function () {
    /*@globalApi@*/
  })();

  // For plugin scripts, which share this function's scope (this build has
  // none).
  function listen(eventName, cb) {
    if (window[registryName] === void 0) {
      Object.defineProperty(window, registryName, { value: Object.create(null) });
    }
    const registry = window[registryName];
    if (registry[eventName] === void 0) {
      Object.defineProperty(registry, eventName, { value: [] });
    }
    registry[eventName].push({
      id: 0,
      windowLabel: null,
      handler: window['_' + window[namespaceName].transformCallback(cb)],
    });
  }

  /*@core@*/

  // The shell's delivery script calls this for every event it sends here.
  // Listeners run newest first; "id" tells each handler which listener it is.
  Object.defineProperty(window, deliveryName, {
    value: function (eventData) {
      const registry = window[registryName];
      const listeners = (registry && registry[eventData.event]) || [];
      for (let i = listeners.length - 1; i >= 0; i--) {
        const listener = listeners[i];
        if (
          listener.windowLabel === null ||
          eventData.windowLabel === null ||
          listener.windowLabel === eventData.windowLabel
        ) {
          eventData.id = listener.id;
          listener.handler(eventData);
        }
      }
    },
  });

  function announcePageLoad() {
    window[invokeName](pageLoadCommand, { url: window.location.href });
  }
  if (window.ipc) {
    announcePageLoad();
  } else {
    window.addEventListener('DOMContentLoaded', announcePageLoad);
  }

  /*@plugins@*/
})();

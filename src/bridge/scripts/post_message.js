// Turns a message object into the one text the web view carries to the shell.
(function () {
  const postMessageName = __QELVO_CONST_postMessageFunction__;

  // JSON.stringify writes a Map as {}: send its entries instead, so that page
  // code may pass Maps anywhere inside a message.
  function mapsAsObjects(key, value) {
    if (value instanceof Map) {
      return Object.fromEntries(Array.from(value, ([k, v]) => [String(k), v]));
    }
    return value;
  }

  // A replacer sends JSON.stringify down its slow path for every member. A
  // message whose members are all plain values (most requests) holds no Map
  // and nothing with a toJSON, so it is written the same without one.
  function onlyPlainMembers(message) {
    if (typeof message !== 'object' || message === null) return false;
    if (message instanceof Map || 'toJSON' in message) return false;
    for (const name in message) {
      const value = message[name];
      if (value !== null && typeof value === 'object') return false;
      if (typeof value === 'function' || typeof value === 'bigint') return false;
    }
    return true;
  }

  Object.defineProperty(window, postMessageName, {
    value: function (message) {
      const text = onlyPlainMembers(message)
        ? JSON.stringify(message)
        : JSON.stringify(message, mapsAsObjects);
      window.ipc.postMessage(text);
    },
  });
})();

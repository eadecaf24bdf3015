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

  Object.defineProperty(window, postMessageName, {
    value: function (message) {
      window.ipc.postMessage(JSON.stringify(message, mapsAsObjects));
    },
  });
})();

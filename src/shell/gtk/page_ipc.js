// window.ipc in the page's own world: each text goes to the channel in the
// program's script world (linux_ipc.js) as an event on the document, which
// that world listens to. Only strings pass there.
//
// The engine runs the two worlds' first scripts in an order of its own,
// which differs from one engine process to the next. Where the channel has
// not run yet, texts wait for it to say that it is there.
//
// What is used is taken now, before any page script could replace it.
(function () {
  const askEvent = __QELVO_CONST_askEvent__;
  const readyEvent = __QELVO_CONST_readyEvent__;
  const messageEvent = __QELVO_CONST_messageEvent__;
  const dispatch = EventTarget.prototype.dispatchEvent.bind(document);
  const listen = EventTarget.prototype.addEventListener.bind(document);
  const Envelope = CustomEvent;

  function hand(text) {
    dispatch(new Envelope(messageEvent, { detail: text }));
  }

  // The channel answers by cancelling the question.
  let waiting = dispatch(new Envelope(askEvent, { cancelable: true })) ? [] : null;
  if (waiting) {
    listen(
      readyEvent,
      () => {
        const queued = waiting;
        waiting = null;
        for (let i = 0; queued && i < queued.length; i++) hand(queued[i]);
      },
      { capture: true, once: true }
    );
  }

  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (s) {
        if (waiting) waiting[waiting.length] = s;
        else hand(s);
      },
    }),
  });
})();

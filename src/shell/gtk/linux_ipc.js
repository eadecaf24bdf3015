// The web view's own channel to the shell, run first, in the top frame only,
// and in a script world of the program's own.
//
// Nothing of a page reaches this world: not its built-ins, not its globals,
// and not what an opener changed in a popup's first document before the
// page loaded there. The message handler exists only here, so frames and
// popups cannot post to it, and the secret in front of every text (which the
// shell checks all the same) never leaves this closure.
//
// The page reaches the channel through window.ipc (page_ipc.js), which hands
// each text over as an event on the document; DOM events are the one thing
// the page's world and this one share.
//
// Nor does the handler say which document posted: a document that is being
// replaced goes on running until the next one arrives. So each document
// draws an id of its own, sends it first thing, and puts it in front of
// everything it sends; the shell takes texts only from the document it shows.
(function () {
  const secret = __QELVO_CONST_secret__;
  const channel = __QELVO_CONST_channel__;
  const mainAgent = __QELVO_CONST_mainAgent__;
  const askEvent = __QELVO_CONST_askEvent__;
  const readyEvent = __QELVO_CONST_readyEvent__;
  const messageEvent = __QELVO_CONST_messageEvent__;
  const documentShown = __QELVO_CONST_documentShown__;
  const pageMessage = __QELVO_CONST_pageMessage__;
  const userGesture = __QELVO_CONST_userGesture__;
  const printAsked = __QELVO_CONST_printAsked__;
  const printEvent = __QELVO_CONST_printEvent__;
  const leftMouseDown = __QELVO_CONST_leftMouseDown__;
  const mouseMove = __QELVO_CONST_mouseMove__;

  // A popup's web view shares this view's scripts and channel, and never has
  // the main view's user agent: its settings add a mark, and at some hosts
  // the engine puts an agent of its own in place of either. Read here, where
  // no opener could have changed how it reads.
  if (window.navigator.userAgent !== mainAgent) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[channel];
  if (!handler) return;
  const post = handler.postMessage.bind(handler);

  const words = window.crypto.getRandomValues(new Uint32Array(2));
  const documentId = Array.from(words, (w) => w.toString(16).padStart(8, '0')).join('');
  function send(kind, text) {
    post(secret + documentId + kind + text);
  }

  // What the page sends goes to the shell in batches: an array whose first
  // item is the frame's head and each further item one text. The engine's
  // cost is in each post, hardly in its size, and a page that sends many
  // requests at once would pay it for every one. A batch goes at the end of
  // the task that filled it, or as soon as it is full, so that the shell
  // never takes one unreasonably long. A lone text goes as a plain frame:
  // an array costs the engine more to carry than one string.
  const batchLimit = 1000;
  let batch = null;
  function flush() {
    if (batch === null) return;
    const texts = batch;
    batch = null;
    post(texts.length === 2 ? texts[0] + texts[1] : texts);
  }
  function sendFromPage(text) {
    if (batch === null) {
      batch = [secret + documentId + pageMessage];
      queueMicrotask(flush);
    }
    batch.push(text);
    if (batch.length > batchLimit) flush();
  }

  send(documentShown, '');
  document.addEventListener(
    messageEvent,
    (e) => {
      if (typeof e.detail === 'string') sendFromPage(e.detail);
    },
    true
  );
  // window.ipc asks whether the channel is here when it starts, and keeps
  // what the page sends until it is (page_ipc.js).
  document.addEventListener(askEvent, (e) => e.preventDefault(), true);
  document.dispatchEvent(new CustomEvent(readyEvent));
  // Back from the back-forward cache, the document is shown again as itself:
  // none of these scripts run anew. Page code can dispatch a pageshow of its
  // own, but not a trusted one.
  window.addEventListener(
    'pageshow',
    (e) => {
      if (e.isTrusted && e.persisted) {
        flush();
        send(documentShown, '');
      }
    },
    true
  );

  // The user's own presses and clicks in this document, for what the shell
  // does only at the user's word (opening another program, say). Trusted
  // events only, and none from a frame inside the page: those reach the
  // frame's document, not this one. Sent at once, ahead of the navigation
  // the click may start.
  for (const type of ['pointerdown', 'click', 'auxclick']) {
    window.addEventListener(
      type,
      (e) => {
        if (e.isTrusted) send(userGesture, '');
      },
      true
    );
  }
  // print() of this document or of a frame of its origin says so first
  // (page_print.js); a frame of another origin cannot reach this document.
  document.addEventListener(printEvent, () => send(printAsked, ''), true);

  // For the shell's own resize handles on undecorated windows.
  window.addEventListener('mousedown', (e) => {
    if (e.buttons === 1) sendFromPage(leftMouseDown);
  });
  window.addEventListener('mousemove', () => {
    sendFromPage(mouseMove);
  });
})();

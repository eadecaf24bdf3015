// print() of the service's own documents says so to the channel first
// (linux_ipc.js), and the window serves only a print that did. Runs in the
// page's world of the main view's top frame and of the frames inside it.
//
// Only a document of the top's origin can reach the top document to say so:
// a frame of another origin that calls print() gets no dialog. A frame the
// page makes and fills itself (an empty one, to print part of the page) gets
// no scripts of ours, so its print() is wrapped when the page reaches its
// window through the frame element.
//
// What is used is taken now, before any page script could replace it.
(function () {
  const printEvent = __QELVO_CONST_printEvent__;
  let topDocument;
  try {
    topDocument = window.top.document;
  } catch (e) {
    return; // a frame of another origin: its prints are never served
  }
  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Signal = Event;
  const mark = Symbol.for('qelvo-print');

  function wrap(target) {
    let original;
    try {
      original = target.print;
    } catch (e) {
      return; // another origin's window
    }
    if (typeof original !== 'function' || original[mark]) return;
    const asking = function print() {
      apply(dispatch, topDocument, [new Signal(printEvent)]);
      return apply(original, target, []);
    };
    define(asking, mark, { value: true });
    try {
      define(target, 'print', { value: asking, writable: true, configurable: true });
    } catch (e) {
      // A window whose print cannot be replaced prints nothing by itself.
    }
  }

  wrap(window);
  const frameWindow = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'contentWindow');
  if (frameWindow && frameWindow.get) {
    const get = frameWindow.get;
    define(HTMLIFrameElement.prototype, 'contentWindow', {
      get: function contentWindow() {
        const inner = apply(get, this, []);
        if (inner) wrap(inner);
        return inner;
      },
      enumerable: frameWindow.enumerable,
      configurable: true,
    });
  }
})();

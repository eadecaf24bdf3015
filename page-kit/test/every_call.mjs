// Every call of the kit once, with arguments that would be fine inside the
// shell: name → a function that makes the call. Shared by the module's tests
// in Node and by the end-to-end test that loads the kit in the real engine,
// so that a function added to the kit is added to both.
export function everyCall(kit) {
  const win = kit.getCurrentWindow();
  const calls = {
    greet: () => kit.greet('World'),
    'app.getAppVersion': () => kit.app.getAppVersion(),
    'app.getAppName': () => kit.app.getAppName(),
    'app.getShellVersion': () => kit.app.getShellVersion(),
    'shell.open': () => kit.shell.open('https://chat.qelvo.com/'),
    'notification.isNotificationPermissionGranted': () =>
      kit.notification.isNotificationPermissionGranted(),
    'notification.requestNotificationPermission': () =>
      kit.notification.requestNotificationPermission(),
    listen: () => kit.listen('ping', () => {}),
    once: () => kit.once('ping', () => {}),
    unlisten: () => kit.unlisten('ping', 1),
    emit: () => kit.emit('ping', 1),
    emitTo: () => kit.emitTo('main', 'ping', 1),
    invokeRaw: () => kit.invokeRaw('greet', { name: 'x' }),
    moduleRaw: () => kit.moduleRaw('App', { cmd: 'getAppVersion' }),
  };
  for (const name of Object.getOwnPropertyNames(kit.QelvoWindow.prototype)) {
    if (name !== 'constructor') calls['window.' + name] = () => win[name]();
  }
  return calls;
}

// Uses every function of the kit once, the way a page would. Type-checked by
// the page_kit_types test (tsc --strict --noEmit); not run.
import {
  OUTSIDE_SHELL_TEXT,
  QelvoError,
  QelvoWindow,
  SYSTEM_EVENT_PREFIX,
  SystemEvent,
  app,
  currentWindowLabel,
  emit,
  emitTo,
  getCurrentWindow,
  getWindow,
  greet,
  invokeRaw,
  isDesktopShell,
  listen,
  moduleRaw,
  notification,
  once,
  shell,
  unlisten,
  windowLabels,
} from "../qelvo-page-kit.js";
import type {
  MonitorInfo,
  PhysicalPosition,
  PhysicalSize,
  QelvoErrorKind,
  QelvoEvent,
  ScaleChange,
  SystemEventName,
  Theme,
  UnlistenFn,
} from "../qelvo-page-kit.js";

// The page's own events, typed like the system events.
declare module "../qelvo-page-kit.js" {
  interface EventMap {
    "chat:typing": { user: string };
  }
}

async function everything(): Promise<void> {
  if (!isDesktopShell()) {
    console.log("in a browser:", OUTSIDE_SHELL_TEXT);
    return;
  }
  const label: string | null = currentWindowLabel();
  const labels: string[] = windowLabels();

  const greeting: string = await greet("World");
  const version: string = await app.getAppVersion();
  const name: string = await app.getAppName();
  const shellVersion: string = await app.getShellVersion();

  const win: QelvoWindow = getCurrentWindow();
  const scale: number = await win.scaleFactor();
  const inner: PhysicalPosition = await win.innerPosition();
  const outer: PhysicalPosition = await win.outerPosition();
  const size: PhysicalSize = await win.innerSize();
  const outerSize: PhysicalSize = await win.outerSize();
  const flags: boolean[] = await Promise.all([
    win.isFullscreen(),
    win.isMinimized(),
    win.isMaximized(),
    win.isFocused(),
    win.isDecorated(),
    win.isResizable(),
    win.isMaximizable(),
    win.isMinimizable(),
    win.isClosable(),
    win.isVisible(),
  ]);
  const title: string = await win.title();
  const current: MonitorInfo | null = await win.currentMonitor();
  const primary: MonitorInfo | null = await win.primaryMonitor();
  const monitors: MonitorInfo[] = await win.availableMonitors();
  const theme: Theme = await win.theme();
  const main: string | null = getWindow("main").label;

  await shell.open("https://chat.qelvo.com/help");
  await shell.open("mailto:support", "xdg-open");

  const granted: boolean = await notification.isNotificationPermissionGranted();
  const permission: string = await notification.requestNotificationPermission();

  const stopResize: UnlistenFn = await listen(SystemEvent.Resize, (e) => {
    const width: number = e.payload.width;
    console.log("resized to", width, e.payload.height, "by", e.windowLabel, e.id);
  });
  await listen(SystemEvent.Move, (e) => console.log(e.payload.x, e.payload.y));
  await listen(SystemEvent.Focus, (e) => console.log(e.payload === null));
  await listen(SystemEvent.Blur, (e: QelvoEvent<null>) => console.log(e.event));
  await listen(SystemEvent.ScaleChange, (e) => {
    const change: ScaleChange = e.payload;
    console.log(change.scaleFactor, change.size.width);
  });
  await listen(SystemEvent.ThemeChanged, (e) => {
    const next: Theme = e.payload;
    console.log(next);
  });
  await listen(SystemEvent.FileDropHover, (e) => console.log(e.payload.length));
  await listen(SystemEvent.FileDrop, (e) => console.log(e.payload.join(", ")));
  await listen(SystemEvent.FileDropCancelled, (e) => console.log(e.payload));
  await listen(SystemEvent.Destroyed, () => console.log("gone"));
  // Keeps the window open until the page closes it itself.
  await listen(SystemEvent.CloseRequested, () => window.close(), { target: label });
  await listen("qelvo://resize", (e) => console.log(e.payload.width));

  await once("chat:typing", (e) => console.log(e.payload.user, "is typing"));
  const stopAny = await listen("chat:anything", (e) => console.log(e.payload));
  await emit("chat:typing", { user: "Ada" });
  await emit("chat:anything", [1, 2, 3]);
  await emit(SystemEvent.Focus);
  await emitTo("main", "chat:typing", { user: "Grace" });
  await unlisten("chat:anything", stopAny.listenerId);
  const answer: null = await stopResize();

  const names: SystemEventName[] = Object.values(SystemEvent);
  const prefixed: boolean = names.every((n) => n.startsWith(SYSTEM_EVENT_PREFIX));

  try {
    await moduleRaw("Window", { cmd: "manage", data: { cmd: { type: "setTitle", payload: "x" } } });
  } catch (error) {
    if (error instanceof QelvoError) {
      const kind: QelvoErrorKind = error.kind;
      console.log(kind, error.api, error.text === error.message, error.command, error.raw);
    }
  }
  const raw: unknown = await invokeRaw("greet", { name: "raw" });

  console.log(label, labels, greeting, version, name, shellVersion, scale, inner, outer, size,
              outerSize, flags, title, current, primary, monitors, theme, main, granted,
              permission, answer, prefixed, raw);
}

void everything();

// Deliberate misuses. The page_kit_types test runs tsc --strict --noEmit on
// this file and expects exactly one error on the line after each
// "// misuse:" marker, with the code named there, and none anywhere else.
import {
  SystemEvent,
  app,
  emit,
  getCurrentWindow,
  greet,
  listen,
  notification,
  once,
  shell,
} from "../../qelvo-page-kit.js";
import type { PhysicalPosition, QelvoEvent, Theme } from "../../qelvo-page-kit.js";

export async function misuses(): Promise<void> {
  const win = getCurrentWindow();

  // misuse: a misspelled App command (TS2551)
  await app.getAppVersoin();
  // misuse: a misspelled Window query (TS2551)
  await win.innerSzie();
  // misuse: a misspelled Notification query (TS2339)
  await notification.isPermissionGranted();
  // misuse: a misspelled system event constant (TS2339)
  await listen(SystemEvent.Rezise, () => {});

  // misuse: a handler that expects the wrong payload type for resize (TS2345)
  await listen(SystemEvent.Resize, (e: QelvoEvent<string>) => console.log(e.payload));
  // misuse: reading a member the resize payload does not have (TS2339)
  await listen(SystemEvent.Resize, (e) => console.log(e.payload.x));
  // misuse: a file drop's paths are not a single string (TS2322)
  await once(SystemEvent.FileDrop, (e) => { const path: string = e.payload; console.log(path); });
  // misuse: emitting a theme change with a payload that is no theme (TS2345)
  await emit(SystemEvent.ThemeChanged, "blue");
  // misuse: emitting a resize with a position (TS2353)
  await emit(SystemEvent.Resize, { x: 1, y: 2 });

  // misuse: a Window query's result taken for another record (TS2739)
  const corner: PhysicalPosition = await win.innerSize();
  // misuse: a theme is "light" or "dark", never a boolean (TS2322)
  const dark: boolean = await win.theme();

  // misuse: a command the allowlist refuses is not in the kit (TS2339)
  await win.setTitle("QelvoChat");
  // misuse: nor is showing the application (TS2339)
  await app.show();
  // misuse: greet takes a name, not a number (TS2345)
  await greet(42);
  // misuse: Shell "open" knows no program "edge" (TS2345)
  await shell.open("https://chat.qelvo.com/", "edge");
  // misuse: the theme constant is not a theme value (TS2322)
  const theme: Theme = SystemEvent.ThemeChanged;

  console.log(corner, dark, theme);
}

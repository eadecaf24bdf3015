// Types of the QelvoChat page kit (qelvo-page-kit.js).
//
// The kit covers what this build of the shell answers: the App queries, the
// twenty Window queries, Shell "open", the two Notification permission
// queries, page events and greet. Commands that the shell's allowlist
// refuses (App show/hide, every window command that changes a window,
// creating windows, Shell execute, showing notifications) are not part of
// it: calling one is a type error. `moduleRaw` and `invokeRaw` still reach
// them untyped, and their refusal comes back as a QelvoError of kind
// "refused".
//
// Every function that talks to the shell returns a Promise. It rejects with
// a QelvoError whose `message` and `text` are exactly the text the shell
// answered (docs/page-api.md, "Error texts"); outside the shell it rejects
// at once with kind "outside-shell".

// ------------------------------------------------------------ records

/** Physical pixels. */
export interface PhysicalSize {
  width: number;
  height: number;
}

/** Physical pixels, desktop coordinates. */
export interface PhysicalPosition {
  x: number;
  y: number;
}

export interface MonitorInfo {
  name: string | null;
  size: PhysicalSize;
  /** Top-left corner. */
  position: PhysicalPosition;
  scaleFactor: number;
}

export type Theme = "light" | "dark";

/** Programs Shell "open" accepts in `openWith` (the shell ignores letter case). */
export type OpenWith =
  | "open"
  | "start"
  | "xdg-open"
  | "gio"
  | "gnome-open"
  | "kde-open"
  | "wslview"
  | "firefox"
  | "chrome"
  | "google chrome"
  | "chromium"
  | "safari";

// ------------------------------------------------------------- errors

/**
 * What a caller can do about a rejection:
 * - "outside-shell": the page is not inside the desktop shell (no bridge);
 * - "remote-page": the page is inside the shell but not on the service's origin;
 * - "refused": this build's allowlist refuses the command, or the module is not enabled;
 * - "invalid": the request itself was wrong (argument, name, unknown command);
 * - "failed": the command ran and failed (no such window, address not opened, shutting down).
 */
export type QelvoErrorKind = "outside-shell" | "remote-page" | "refused" | "invalid" | "failed";

/** The text every call rejects with outside the shell (after "<command>: "). */
export declare const OUTSIDE_SHELL_TEXT: string;

export declare class QelvoError extends Error {
  private constructor();
  readonly name: "QelvoError";
  /** The shell's text, whole; the same as `message`. */
  readonly text: string;
  readonly kind: QelvoErrorKind;
  /** Which call failed, e.g. "Window.innerSize", "Shell.open", "greet". */
  readonly command: string;
  /** For an allowlist refusal, the API name between the quotes ("window > setTitle"). */
  readonly api: string | null;
  /** The rejection value exactly as the page globals delivered it (undefined outside the shell). */
  readonly raw: unknown;
}

// ---------------------------------------------------------- the bridge

/**
 * Whether this document runs inside the QelvoChat desktop shell: the shell's
 * page globals are present. False in a browser, in a frame inside the shell,
 * and in Node. A page on another origin inside the shell answers true, but
 * each call then rejects with kind "remote-page".
 */
export declare function isDesktopShell(): boolean;

/** The label of this document's window ("main"), or null outside the shell. */
export declare function currentWindowLabel(): string | null;

/** The labels of the shell's open windows ([] outside the shell). */
export declare function windowLabels(): string[];

/** greet: "Hello, {name}! You've been greeted from C++!". */
export declare function greet(name: string): Promise<string>;

export declare const app: {
  /** "1.0.1" */
  readonly getAppVersion: () => Promise<string>;
  /** "QelvoChat Win7" */
  readonly getAppName: () => Promise<string>;
  /** The shell layer's own version, three numbers joined by dots. */
  readonly getShellVersion: () => Promise<string>;
};

/**
 * The twenty read-only Window queries of one window. Sizes and positions are
 * physical pixels.
 */
export declare class QelvoWindow {
  private constructor();
  /** null: the window of the calling page. */
  readonly label: string | null;
  scaleFactor(): Promise<number>;
  /** Top-left corner of the client area. */
  innerPosition(): Promise<PhysicalPosition>;
  /** Top-left corner of the whole window. */
  outerPosition(): Promise<PhysicalPosition>;
  /** The client area. */
  innerSize(): Promise<PhysicalSize>;
  /** The whole window, frame included. */
  outerSize(): Promise<PhysicalSize>;
  isFullscreen(): Promise<boolean>;
  isMinimized(): Promise<boolean>;
  isMaximized(): Promise<boolean>;
  isFocused(): Promise<boolean>;
  isDecorated(): Promise<boolean>;
  isResizable(): Promise<boolean>;
  isMaximizable(): Promise<boolean>;
  isMinimizable(): Promise<boolean>;
  isClosable(): Promise<boolean>;
  isVisible(): Promise<boolean>;
  title(): Promise<string>;
  currentMonitor(): Promise<MonitorInfo | null>;
  primaryMonitor(): Promise<MonitorInfo | null>;
  availableMonitors(): Promise<MonitorInfo[]>;
  theme(): Promise<Theme>;
}

/** The window of the calling page. */
export declare function getCurrentWindow(): QelvoWindow;
/** The window with this label; its queries reject when no open window has it. */
export declare function getWindow(label: string): QelvoWindow;

export declare const shell: {
  /**
   * Opens an address outside the program, in the system's handler or with
   * the named program. Only addresses that match
   * `^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+` are opened.
   */
  readonly open: (path: string, openWith?: OpenWith) => Promise<null>;
};

export declare const notification: {
  /** Always false in this build. */
  readonly isNotificationPermissionGranted: () => Promise<boolean>;
  /** Always "denied" in this build; no prompt is shown. */
  readonly requestNotificationPermission: () => Promise<"denied" | "granted" | "default">;
};

// ------------------------------------------------------------- events

/** Every system event name starts with this. */
export declare const SYSTEM_EVENT_PREFIX: "qelvo://";

/** The payload of a scale change. */
export interface ScaleChange {
  scaleFactor: number;
  size: PhysicalSize;
}

/** The system events the shell sends about a window, and their payloads. */
export interface SystemEventPayloads {
  "qelvo://resize": PhysicalSize;
  "qelvo://move": PhysicalPosition;
  "qelvo://focus": null;
  "qelvo://blur": null;
  "qelvo://scale-change": ScaleChange;
  "qelvo://theme-changed": Theme;
  "qelvo://file-drop-hover": string[];
  "qelvo://file-drop": string[];
  "qelvo://file-drop-cancelled": null;
  "qelvo://close-requested": null;
  "qelvo://destroyed": null;
}

export type SystemEventName = keyof SystemEventPayloads;

export declare const SystemEvent: {
  readonly Resize: "qelvo://resize";
  readonly Move: "qelvo://move";
  readonly Focus: "qelvo://focus";
  readonly Blur: "qelvo://blur";
  readonly ScaleChange: "qelvo://scale-change";
  readonly ThemeChanged: "qelvo://theme-changed";
  readonly FileDropHover: "qelvo://file-drop-hover";
  readonly FileDrop: "qelvo://file-drop";
  readonly FileDropCancelled: "qelvo://file-drop-cancelled";
  readonly CloseRequested: "qelvo://close-requested";
  readonly Destroyed: "qelvo://destroyed";
};

/**
 * Event names and their payload types. The system events are here; a page
 * types its own events by adding to this interface:
 *
 *     declare module "@qelvo/page-kit" {
 *       interface EventMap { "chat:typing": { user: string } }
 *     }
 *
 * Events not listed here carry `unknown` payloads.
 */
// eslint-disable-next-line @typescript-eslint/no-empty-interface
export interface EventMap extends SystemEventPayloads {}

export type EventPayload<E extends string> = E extends keyof EventMap ? EventMap[E] : unknown;

/** What a handler receives for one event. */
export interface QelvoEvent<P> {
  readonly event: string;
  /** The window that sent the event. */
  readonly windowLabel: string;
  readonly payload: P;
  /** The id of the listener being called. */
  readonly id: number;
}

export type EventHandler<P> = (event: QelvoEvent<P>) => void;

/** Stops a listener: resolves with the shell's answer, null. */
export interface UnlistenFn {
  (): Promise<null>;
  /** The listener id the shell answered. */
  readonly listenerId: number;
}

export interface ListenOptions {
  /**
   * Hear only events sent by the window with this label (null or absent: from
   * every window). Listening to "qelvo://close-requested" with the page's own
   * window label keeps the window open when the user closes it; the page can
   * then close it with `window.close()`.
   */
  target?: string | null;
}

/** Listens to an event until the returned function is called. */
export declare function listen<E extends string>(
  event: E,
  handler: EventHandler<EventPayload<E>>,
  options?: ListenOptions,
): Promise<UnlistenFn>;

/** Listens to the next event of that name only. */
export declare function once<E extends string>(
  event: E,
  handler: EventHandler<EventPayload<E>>,
  options?: ListenOptions,
): Promise<UnlistenFn>;

/** Stops the listener with this id (what `UnlistenFn.listenerId` holds). */
export declare function unlisten(event: string, listenerId: number): Promise<null>;

/** Sends an event to every window's listeners. */
export declare function emit<E extends string>(event: E, payload?: EventPayload<E>): Promise<null>;

/** Sends an event to the windows with this label only. */
export declare function emitTo<E extends string>(
  windowLabel: string,
  event: E,
  payload?: EventPayload<E>,
): Promise<null>;

// ----------------------------------------------------------- raw calls

/**
 * The invoke function itself, for what the kit does not cover. The answer is
 * untyped; a rejection is a QelvoError like every other.
 */
export declare function invokeRaw(cmd: string, args?: Record<string, unknown>): Promise<unknown>;

/** One command object sent to a built-in module, untyped. */
export declare function moduleRaw(
  module: string,
  message: { cmd: string; [member: string]: unknown },
): Promise<unknown>;

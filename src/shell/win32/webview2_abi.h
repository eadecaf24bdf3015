// Our own declarations of the WebView2 COM interfaces this program uses.
//
// Written for binary compatibility with Microsoft's WebView2 runtime and its
// loader, from the published facts only: interface IDs, slot order and
// parameter types. A vtable is matched slot by slot, so every slot up to the
// last one we call is declared in order; slots we never call are kept as
// placeholders (`slot_<n>`) that only hold their place. Never reorder,
// insert or remove a line here without checking the slot numbers in the
// comments: the runtime calls and answers by position, not by name.
//
// This file holds the runtime's own objects and the loader's entry points.
// Beside it, one file per family: the ground they share (_base), what the
// program implements itself and so declares in full (_handlers: the
// handlers and the environment options), what events hand over (_args), and
// the web view's settings and profile (_settings).
#pragma once

#include <windows.h>

#include "shell/win32/webview2_abi_args.h"
#include "shell/win32/webview2_abi_base.h"
#include "shell/win32/webview2_abi_handlers.h"
#include "shell/win32/webview2_abi_settings.h"

namespace qelvo::shell::win32::wv2 {

// ---------------------------------------------------------------------------
// Runtime objects: implemented by the runtime, called by the program.

struct ICoreWebView2Environment : IUnknown {
  static constexpr GUID kIid{
      0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
      IStream* content, int status_code, LPCWSTR reason_phrase, LPCWSTR headers,
      ICoreWebView2WebResourceResponse** response) = 0;  // 4
};

// Environment2 to Environment4 add slots 8-11, none of which we call;
// Environment5 adds the browser process's end at 12. Only 5 is ever asked
// for, so the chain between is kept as placeholders.
struct ICoreWebView2Environment5 : ICoreWebView2Environment {
  static constexpr GUID kIid{
      0x319e423d, 0xe0d7, 0x4b8d, {0x92, 0x54, 0xae, 0x94, 0x75, 0xde, 0x9b, 0x17}};
  QELVO_WV2_SLOT(5);   // get_BrowserVersionString
  QELVO_WV2_SLOT(6);   // add_NewBrowserVersionAvailable
  QELVO_WV2_SLOT(7);   // remove_NewBrowserVersionAvailable
  QELVO_WV2_SLOT(8);   // CreateWebResourceRequest (Environment2)
  QELVO_WV2_SLOT(9);   // CreateCoreWebView2CompositionController (Environment3)
  QELVO_WV2_SLOT(10);  // CreateCoreWebView2PointerInfo
  QELVO_WV2_SLOT(11);  // GetAutomationProviderForWindow (Environment4)
  virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(
      ICoreWebView2BrowserProcessExitedEventHandler* handler, EventToken* token) = 0;   // 12
  virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventToken token) = 0;  // 13
};

struct ICoreWebView2Controller : IUnknown {
  static constexpr GUID kIid{
      0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
  QELVO_WV2_SLOT(3);                                                  // get_IsVisible
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;  // 4
  QELVO_WV2_SLOT(5);                                                  // get_Bounds
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;      // 6
  QELVO_WV2_SLOT(7);                                                  // get_ZoomFactor
  QELVO_WV2_SLOT(8);                                                  // put_ZoomFactor
  QELVO_WV2_SLOT(9);                                                  // add_ZoomFactorChanged
  QELVO_WV2_SLOT(10);                                                 // remove_ZoomFactorChanged
  QELVO_WV2_SLOT(11);                                                 // SetBoundsAndZoomFactor
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;  // 12
  QELVO_WV2_SLOT(13);  // add_MoveFocusRequested
  QELVO_WV2_SLOT(14);  // remove_MoveFocusRequested
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                 EventToken* token) = 0;  // 15
  QELVO_WV2_SLOT(16);                                                     // remove_GotFocus
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                  EventToken* token) = 0;  // 17
  QELVO_WV2_SLOT(18);                                                      // remove_LostFocus
  QELVO_WV2_SLOT(19);  // add_AcceleratorKeyPressed
  QELVO_WV2_SLOT(20);  // remove_AcceleratorKeyPressed
  QELVO_WV2_SLOT(21);  // get_ParentWindow
  QELVO_WV2_SLOT(22);  // put_ParentWindow
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;         // 23
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                     // 24
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) = 0;  // 25
};

struct ICoreWebView2 : IUnknown {
  static constexpr GUID kIid{
      0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;                         // 4
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;                           // 5
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;                  // 6
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) = 0;  // 7
  QELVO_WV2_SLOT(8);  // remove_NavigationStarting
  virtual HRESULT STDMETHODCALLTYPE
  add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler, EventToken* token) = 0;  // 9
  QELVO_WV2_SLOT(10);  // remove_ContentLoading
  QELVO_WV2_SLOT(11);  // add_SourceChanged
  QELVO_WV2_SLOT(12);  // remove_SourceChanged
  QELVO_WV2_SLOT(13);  // add_HistoryChanged
  QELVO_WV2_SLOT(14);  // remove_HistoryChanged
  QELVO_WV2_SLOT(15);  // add_NavigationCompleted
  QELVO_WV2_SLOT(16);  // remove_NavigationCompleted
  QELVO_WV2_SLOT(17);  // add_FrameNavigationStarting
  QELVO_WV2_SLOT(18);  // remove_FrameNavigationStarting
  QELVO_WV2_SLOT(19);  // add_FrameNavigationCompleted
  QELVO_WV2_SLOT(20);  // remove_FrameNavigationCompleted
  QELVO_WV2_SLOT(21);  // add_ScriptDialogOpening
  QELVO_WV2_SLOT(22);  // remove_ScriptDialogOpening
  QELVO_WV2_SLOT(23);  // add_PermissionRequested
  QELVO_WV2_SLOT(24);  // remove_PermissionRequested
  virtual HRESULT STDMETHODCALLTYPE
  add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventToken* token) = 0;  // 25
  QELVO_WV2_SLOT(26);  // remove_ProcessFailed
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;  // 27
  QELVO_WV2_SLOT(28);  // RemoveScriptToExecuteOnDocumentCreated
  virtual HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;  // 29
  QELVO_WV2_SLOT(30);                              // CapturePreview
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;  // 31
  QELVO_WV2_SLOT(32);                              // PostWebMessageAsJson
  QELVO_WV2_SLOT(33);                              // PostWebMessageAsString
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) = 0;  // 34
  QELVO_WV2_SLOT(35);  // remove_WebMessageReceived
  QELVO_WV2_SLOT(36);  // CallDevToolsProtocolMethod
  QELVO_WV2_SLOT(37);  // get_BrowserProcessId
  QELVO_WV2_SLOT(38);  // get_CanGoBack
  QELVO_WV2_SLOT(39);  // get_CanGoForward
  QELVO_WV2_SLOT(40);  // GoBack
  QELVO_WV2_SLOT(41);  // GoForward
  QELVO_WV2_SLOT(42);  // GetDevToolsProtocolEventReceiver
  QELVO_WV2_SLOT(43);  // Stop
  QELVO_WV2_SLOT(44);  // add_NewWindowRequested
  QELVO_WV2_SLOT(45);  // remove_NewWindowRequested
  QELVO_WV2_SLOT(46);  // add_DocumentTitleChanged
  QELVO_WV2_SLOT(47);  // remove_DocumentTitleChanged
  QELVO_WV2_SLOT(48);  // get_DocumentTitle
  QELVO_WV2_SLOT(49);  // AddHostObjectToScript
  QELVO_WV2_SLOT(50);  // RemoveHostObjectFromScript
  QELVO_WV2_SLOT(51);  // OpenDevToolsWindow
  QELVO_WV2_SLOT(52);  // add_ContainsFullScreenElementChanged
  QELVO_WV2_SLOT(53);  // remove_ContainsFullScreenElementChanged
  QELVO_WV2_SLOT(54);  // get_ContainsFullScreenElement
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) = 0;  // 55
  QELVO_WV2_SLOT(56);  // remove_WebResourceRequested
  virtual HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) = 0;  // 57
  QELVO_WV2_SLOT(58);  // RemoveWebResourceRequestedFilter
  virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
      ICoreWebView2WindowCloseRequestedEventHandler* handler, EventToken* token) = 0;  // 59
  QELVO_WV2_SLOT(60);  // remove_WindowCloseRequested
};

// ICoreWebView2_2 … _12 add slots 61-104, none of which we call; _13 adds
// get_Profile at 105. Only _13 is ever asked for, so the chain between is
// kept as placeholders.
struct ICoreWebView2_13 : ICoreWebView2 {
  static constexpr GUID kIid{
      0xf75f09a8, 0x667e, 0x4983, {0x88, 0xd6, 0xc8, 0x77, 0x3f, 0x31, 0x5e, 0x84}};
  QELVO_WV2_SLOT(61);
  QELVO_WV2_SLOT(62);
  QELVO_WV2_SLOT(63);
  QELVO_WV2_SLOT(64);
  QELVO_WV2_SLOT(65);
  QELVO_WV2_SLOT(66);
  QELVO_WV2_SLOT(67);  // last of _2
  QELVO_WV2_SLOT(68);
  QELVO_WV2_SLOT(69);
  QELVO_WV2_SLOT(70);
  QELVO_WV2_SLOT(71);
  QELVO_WV2_SLOT(72);  // last of _3
  QELVO_WV2_SLOT(73);
  QELVO_WV2_SLOT(74);
  QELVO_WV2_SLOT(75);
  QELVO_WV2_SLOT(76);  // last of _4
  QELVO_WV2_SLOT(77);
  QELVO_WV2_SLOT(78);  // last of _5
  QELVO_WV2_SLOT(79);  // _6
  QELVO_WV2_SLOT(80);  // _7
  QELVO_WV2_SLOT(81);
  QELVO_WV2_SLOT(82);
  QELVO_WV2_SLOT(83);
  QELVO_WV2_SLOT(84);
  QELVO_WV2_SLOT(85);
  QELVO_WV2_SLOT(86);
  QELVO_WV2_SLOT(87);  // last of _8
  QELVO_WV2_SLOT(88);
  QELVO_WV2_SLOT(89);
  QELVO_WV2_SLOT(90);
  QELVO_WV2_SLOT(91);
  QELVO_WV2_SLOT(92);
  QELVO_WV2_SLOT(93);
  QELVO_WV2_SLOT(94);
  QELVO_WV2_SLOT(95);
  QELVO_WV2_SLOT(96);  // last of _9
  QELVO_WV2_SLOT(97);
  QELVO_WV2_SLOT(98);  // last of _10
  QELVO_WV2_SLOT(99);
  QELVO_WV2_SLOT(100);
  QELVO_WV2_SLOT(101);  // last of _11
  QELVO_WV2_SLOT(102);
  QELVO_WV2_SLOT(103);
  QELVO_WV2_SLOT(104);                                                                // last of _12
  virtual HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** profile) = 0;  // 105
};

// The loader's entry point, found by name in WebView2Loader.dll.
using CreateEnvironmentWithOptionsFn = HRESULT STDMETHODCALLTYPE(
    LPCWSTR browser_folder, LPCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
inline constexpr const char* kCreateEnvironmentExport = "CreateCoreWebView2EnvironmentWithOptions";
inline constexpr const wchar_t* kLoaderFileName = L"WebView2Loader.dll";

// The runtime's own entry point, found by name in its
// EmbeddedBrowserWebView.dll: what the loader calls once it has found the
// runtime. `runtime_type` is 0 for an installed runtime, 1 for a fixed one;
// `options` is the caller's ICoreWebView2EnvironmentOptions.
using CreateEnvironmentInternalFn = HRESULT STDMETHODCALLTYPE(
    bool check_running_instance, int runtime_type, LPCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
inline constexpr const char* kCreateEnvironmentInternalExport =
    "CreateWebViewEnvironmentWithOptionsInternal";
inline constexpr const wchar_t* kRuntimeFileName = L"EmbeddedBrowserWebView.dll";

}  // namespace qelvo::shell::win32::wv2

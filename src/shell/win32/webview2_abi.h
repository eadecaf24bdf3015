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
// Interfaces the program implements itself (the handlers and the
// environment options) are declared in full.
#pragma once

#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

#include <cstdint>

namespace qelvo::shell::win32::wv2 {

// Placeholder for a slot we never call. The runtime's real method there has
// another signature; it is never reached through this name.
#define QELVO_WV2_SLOT(n) virtual HRESULT STDMETHODCALLTYPE slot_##n() = 0

// EventRegistrationToken: one signed 64-bit value, written by add_* and
// passed back by value to remove_*.
struct EventToken {
  int64_t value;
};
static_assert(sizeof(EventToken) == 8);

enum MoveFocusReason : int32_t {
  kMoveFocusProgrammatic = 0,
  kMoveFocusNext = 1,
  kMoveFocusPrevious = 2,
};

enum WebResourceContext : int32_t {
  kWebResourceContextAll = 0,
};

// Which of the runtime's processes failed (ProcessFailed). A runtime that
// knows more kinds than these may still send them.
enum ProcessFailedKind : int32_t {
  kBrowserProcessExited = 0,
  kRenderProcessExited = 1,
  kRenderProcessUnresponsive = 2,
  kFrameRenderProcessExited = 3,
  kUtilityProcessExited = 4,
  kSandboxHelperProcessExited = 5,
  kGpuProcessExited = 6,
  kPpapiPluginProcessExited = 7,
  kPpapiBrokerProcessExited = 8,
  kUnknownProcessExited = 9,
};

enum PreferredColorScheme : int32_t {
  kColorSchemeAuto = 0,
  kColorSchemeLight = 1,
  kColorSchemeDark = 2,
};

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2Profile;

// ---------------------------------------------------------------------------
// Handlers: implemented by the program, called by the runtime. Each has one
// method, Invoke, at slot 3.

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  static constexpr GUID kIid{
      0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code,
                                           ICoreWebView2Environment* result) = 0;  // 3
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr GUID kIid{
      0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code,
                                           ICoreWebView2Controller* result) = 0;  // 3
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr GUID kIid{
      0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, LPCWSTR id) = 0;  // 3
};

struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  static constexpr GUID kIid{
      0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, LPCWSTR result_json) = 0;  // 3
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x364471e7, 0xf2be, 0x4910, {0xbd, 0xba, 0xd7, 0x20, 0x77, 0xd5, 0x1c, 0x4b}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ContentLoadingEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

struct ICoreWebView2WindowCloseRequestedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x5c19e9e0, 0x092f, 0x486b, {0xaf, 0xfa, 0xca, 0x82, 0x31, 0x91, 0x30, 0x39}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2FocusChangedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0x05ea24bd, 0x6452, 0x4926, {0x90, 0x14, 0x4b, 0x82, 0xb4, 0x98, 0x13, 0x5d}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender, IUnknown* args) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr GUID kIid{
      0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// ---------------------------------------------------------------------------
// Environment options: implemented by the program (all 11 slots).

struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr GUID kIid{
      0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;      // 3
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;      // 4
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;                        // 5
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;                        // 6
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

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

struct ICoreWebView2Profile : IUnknown {
  static constexpr GUID kIid{
      0x79110ad3, 0xcd5d, 0x4373, {0x8b, 0xc3, 0xc6, 0x06, 0x58, 0xf1, 0x7a, 0x5f}};
  QELVO_WV2_SLOT(3);  // get_ProfileName
  QELVO_WV2_SLOT(4);  // get_IsInPrivateModeEnabled
  QELVO_WV2_SLOT(5);  // get_ProfilePath
  QELVO_WV2_SLOT(6);  // get_DefaultDownloadFolderPath
  QELVO_WV2_SLOT(7);  // put_DefaultDownloadFolderPath
  QELVO_WV2_SLOT(8);  // get_PreferredColorScheme
  virtual HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(PreferredColorScheme scheme) = 0;  // 9
};

struct ICoreWebView2Settings : IUnknown {
  static constexpr GUID kIid{
      0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
  QELVO_WV2_SLOT(3);  // get_IsScriptEnabled
  QELVO_WV2_SLOT(4);  // put_IsScriptEnabled
  QELVO_WV2_SLOT(5);  // get_IsWebMessageEnabled
  QELVO_WV2_SLOT(6);  // put_IsWebMessageEnabled
  QELVO_WV2_SLOT(7);  // get_AreDefaultScriptDialogsEnabled
  QELVO_WV2_SLOT(8);  // put_AreDefaultScriptDialogsEnabled
  QELVO_WV2_SLOT(9);  // get_IsStatusBarEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;  // 10
  QELVO_WV2_SLOT(11);  // get_AreDevToolsEnabled
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;  // 12
  QELVO_WV2_SLOT(13);  // get_AreDefaultContextMenusEnabled
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;  // 14
  QELVO_WV2_SLOT(15);  // get_AreHostObjectsAllowed
  QELVO_WV2_SLOT(16);  // put_AreHostObjectsAllowed
  QELVO_WV2_SLOT(17);  // get_IsZoomControlEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;  // 18
  QELVO_WV2_SLOT(19);  // get_IsBuiltInErrorPageEnabled
  QELVO_WV2_SLOT(20);  // put_IsBuiltInErrorPageEnabled
};

struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  static constexpr GUID kIid{
      0xee9a0f68, 0xf46c, 0x4e32, {0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a}};
  QELVO_WV2_SLOT(21);                                                       // get_UserAgent
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR user_agent) = 0;  // 22
};

struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  static constexpr GUID kIid{
      0xfdb5ab74, 0xaf33, 0x4854, {0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba}};
  QELVO_WV2_SLOT(23);  // get_AreBrowserAcceleratorKeysEnabled
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) = 0;  // 24
};

struct ICoreWebView2Settings5 : ICoreWebView2Settings3 {
  static constexpr GUID kIid{
      0x183e7052, 0x1d03, 0x43a0, {0xab, 0x99, 0x98, 0xe0, 0x43, 0xb6, 0x6b, 0x39}};
  QELVO_WV2_SLOT(25);  // get_IsPasswordAutosaveEnabled (Settings4)
  QELVO_WV2_SLOT(26);  // put_IsPasswordAutosaveEnabled
  QELVO_WV2_SLOT(27);  // get_IsGeneralAutofillEnabled
  QELVO_WV2_SLOT(28);  // put_IsGeneralAutofillEnabled
  QELVO_WV2_SLOT(29);  // get_IsPinchZoomEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL enabled) = 0;  // 30
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;              // 3
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;      // 4
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;  // 5
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;     // 3
  QELVO_WV2_SLOT(4);                                              // get_IsUserInitiated
  QELVO_WV2_SLOT(5);                                              // get_IsRedirected
  QELVO_WV2_SLOT(6);                                              // get_RequestHeaders
  QELVO_WV2_SLOT(7);                                              // get_Cancel
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;  // 8
};

// ContentLoading: a new document starts to load, before any of its content
// or scripts; never for a navigation inside the same document.
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x0c8a1275, 0x9b6b, 0x4901, {0x87, 0xad, 0x70, 0xdf, 0x25, 0xba, 0xfa, 0x6e}};
  QELVO_WV2_SLOT(3);  // get_IsErrorPage
  QELVO_WV2_SLOT(4);  // get_NavigationId
};

// The richer facts of ICoreWebView2ProcessFailedEventArgs2 are not needed:
// the kind alone says what to do.
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;  // 3
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  static constexpr GUID kIid{
      0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
  QELVO_WV2_SLOT(3);  // get_Request
  QELVO_WV2_SLOT(4);  // get_Response
  virtual HRESULT STDMETHODCALLTYPE
  put_Response(ICoreWebView2WebResourceResponse* response) = 0;  // 5
};

// Only ever handed from the environment back to the runtime.
struct ICoreWebView2WebResourceResponse : IUnknown {
  static constexpr GUID kIid{
      0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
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

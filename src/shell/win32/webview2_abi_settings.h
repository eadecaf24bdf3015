// The web view's settings and its profile, as far as the program sets
// them. The rules for these declarations are in webview2_abi.h.
#pragma once

#include "shell/win32/webview2_abi_base.h"

namespace qelvo::shell::win32::wv2 {

// Calls go by position, not by name. Six placeholders fill slots 3 to 8 so that the one method in
// use lands on slot 9; dropping one would send the call to a different method with another
// signature.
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

// Getter and setter come in pairs from slot 3 on, so a getter sits on an odd slot and its setter
// on the next even one: 9 reads the status bar setting, 10 writes it. A declared put_ method on an
// odd slot would be misplaced.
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
  // Unused, but these two keep the count for the derived interfaces: without them put_UserAgent
  // would fall on slot 20 instead of 22.
  QELVO_WV2_SLOT(19);  // get_IsBuiltInErrorPageEnabled
  QELVO_WV2_SLOT(20);  // put_IsBuiltInErrorPageEnabled
};

// Derivation appends to the base's table, so numbering goes on at 21. The longer table has to be
// asked for by QueryInterface with this id; casting a plain settings pointer could call past the
// end of an older runtime's table.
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

// Derives from Settings3 directly and takes in the four methods of Settings4 as slots 25 to 28.
// Its own pair follows at 29 and 30.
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

}  // namespace qelvo::shell::win32::wv2

// Our WebView2 declarations put each method we call at the slot the runtime
// has it in. The slot numbers below are taken from the interface tables, not
// from the header, so a miscounted placeholder shows up here: every call goes
// through a vtable whose entry N only records N.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "shell/win32/webview2_abi.h"

namespace qelvo::shell::win32::wv2 {
namespace {

// Checks the binary layout of the WebView2 declarations in two independent tests: the position of
// methods in their vtables, and the interface identifiers. For the first, a fake object carries a
// table of numbered functions, a lambda makes one call on it through the declared interface, and
// the number left in this variable is compared with the expected slot. The variable is shared by
// all table entries and reset before each call, so the calls must run one at a time. The second
// test needs none of this: it formats the header's GUIDs as text and compares strings.
int called_slot = -1;

// One function is instantiated per slot number, so the number is part of the function itself and
// need not be passed in. Only the object pointer is declared, although many of the interface
// methods take more arguments; this relies on a calling convention where the caller clears the
// stack, as on 64-bit Windows. No argument is read, so the test can pass nullptr wherever a
// pointer is expected.
template <int N>
HRESULT STDMETHODCALLTYPE record_slot(void*) {
  // A global carries the result because the caller sees only the interface method's HRESULT, which
  // has no room for a slot number.
  called_slot = N;
  return S_OK;
}

using Entry = HRESULT(STDMETHODCALLTYPE*)(void*);

// The pack 0, 1, 2 ... expands into the addresses of record_slot<0>, record_slot<1>,
// record_slot<2> and so on, in that order. Index and recorded number therefore agree by
// construction, and the array's size follows from the sequence.
template <int... N>
constexpr std::array<Entry, sizeof...(N)> make_table(std::integer_sequence<int, N...>) {
  return {&record_slot<N>...};
}

// Entries run from 0 to 119. The highest slot expected below is 105, for get_Profile; a case at
// 120 or above needs a longer table, or the call would read a function pointer from beyond its
// end. The table has static lifetime, so fake objects can point into it freely.
const auto kTable = make_table(std::make_integer_sequence<int, 120>{});

// An object as COM lays it out: a pointer to its vtable first.
struct FakeObject {
  // This has to stay the first member: a virtual call loads the pointer at the object's address
  // and takes it for the vtable.
  const Entry* vtable = kTable.data();
};

// Makes one call on a fake object and returns the slot it went through. If the callable makes
// several calls, the last one wins; if it makes none, the result is -1.
template <typename Interface>
int slot_of(const std::function<void(Interface*)>& call) {
  FakeObject object;
  // Without the reset, a callable that never reached the table would return the slot of the case
  // before it, and could pass by accident.
  called_slot = -1;
  // The compiler turns the method into an index from its declaration alone, so the object's real
  // type does not matter. For put_Bounds it loads entry 6, and record_slot<6> stores 6. The object
  // lives on this stack frame, so the callable must not keep the pointer.
  call(reinterpret_cast<Interface*>(&object));
  return called_slot;
}

struct Case {
  const char* method;
  int slot;
  // Takes no interface pointer, which hides the interface type and lets cases for unrelated
  // interfaces share one array.
  std::function<int()> slot_called;
};

// The interface must be named at the call, since it cannot be deduced from a lambda. Converting
// the lambda to std::function<void(Interface*)> then fixes its `auto*` parameter to that
// interface, so the method is looked up in the right declaration.
template <typename Interface>
Case on(const char* method, int slot, std::function<void(Interface*)> call) {
  // The callable is captured by copy because the parameter is gone once this function returns,
  // while the case runs later in the test's loop.
  return {method, slot, [call] { return slot_of<Interface>(call); }};
}

TEST(WebView2Declarations, EveryMethodWeCallSitsInItsSlot) {
  // These two only satisfy the signatures. The lambdas hold them by reference, which works because
  // the cases run before the test returns. Nothing fills the token in, so it is zeroed here for
  // remove_BrowserProcessExited, which takes it by value.
  EventToken token{};
  RECT bounds{};
  // Slots count from 0 and include inherited methods. IUnknown takes 0 to 2, so an interface's
  // first own method is at 3, as with the handlers' Invoke. If one placeholder before put_Bounds
  // were missing, the call would record 5 instead of 6.
  const Case cases[] = {
      on<ICoreWebView2Environment>(
          "CreateCoreWebView2Controller", 3,
          [](auto* i) { i->CreateCoreWebView2Controller(nullptr, nullptr); }),
      on<ICoreWebView2Environment>(
          "CreateWebResourceResponse", 4,
          [](auto* i) { i->CreateWebResourceResponse(nullptr, 0, nullptr, nullptr, nullptr); }),
      on<ICoreWebView2Environment5>(
          "CreateCoreWebView2Controller", 3,
          [](auto* i) { i->CreateCoreWebView2Controller(nullptr, nullptr); }),
      on<ICoreWebView2Environment5>("add_BrowserProcessExited", 12,
                                    [&](auto* i) { i->add_BrowserProcessExited(nullptr, &token); }),
      on<ICoreWebView2Environment5>("remove_BrowserProcessExited", 13,
                                    [&](auto* i) { i->remove_BrowserProcessExited(token); }),
      on<ICoreWebView2Controller>("put_IsVisible", 4, [](auto* i) { i->put_IsVisible(TRUE); }),
      on<ICoreWebView2Controller>("put_Bounds", 6, [&](auto* i) { i->put_Bounds(bounds); }),
      on<ICoreWebView2Controller>("MoveFocus", 12,
                                  [](auto* i) { i->MoveFocus(kMoveFocusProgrammatic); }),
      on<ICoreWebView2Controller>("add_GotFocus", 15,
                                  [&](auto* i) { i->add_GotFocus(nullptr, &token); }),
      on<ICoreWebView2Controller>("add_LostFocus", 17,
                                  [&](auto* i) { i->add_LostFocus(nullptr, &token); }),
      on<ICoreWebView2Controller>("NotifyParentWindowPositionChanged", 23,
                                  [](auto* i) { i->NotifyParentWindowPositionChanged(); }),
      on<ICoreWebView2Controller>("Close", 24, [](auto* i) { i->Close(); }),
      on<ICoreWebView2Controller>("get_CoreWebView2", 25,
                                  [](auto* i) { i->get_CoreWebView2(nullptr); }),
      on<ICoreWebView2_13>("get_Settings", 3, [](auto* i) { i->get_Settings(nullptr); }),
      on<ICoreWebView2_13>("get_Source", 4, [](auto* i) { i->get_Source(nullptr); }),
      on<ICoreWebView2_13>("Navigate", 5, [](auto* i) { i->Navigate(nullptr); }),
      on<ICoreWebView2_13>("NavigateToString", 6, [](auto* i) { i->NavigateToString(nullptr); }),
      on<ICoreWebView2_13>("add_NavigationStarting", 7,
                           [&](auto* i) { i->add_NavigationStarting(nullptr, &token); }),
      on<ICoreWebView2_13>("add_ContentLoading", 9,
                           [&](auto* i) { i->add_ContentLoading(nullptr, &token); }),
      on<ICoreWebView2_13>("add_ProcessFailed", 25,
                           [&](auto* i) { i->add_ProcessFailed(nullptr, &token); }),
      on<ICoreWebView2_13>(
          "AddScriptToExecuteOnDocumentCreated", 27,
          [](auto* i) { i->AddScriptToExecuteOnDocumentCreated(nullptr, nullptr); }),
      on<ICoreWebView2_13>("ExecuteScript", 29,
                           [](auto* i) { i->ExecuteScript(nullptr, nullptr); }),
      on<ICoreWebView2_13>("Reload", 31, [](auto* i) { i->Reload(); }),
      on<ICoreWebView2_13>("add_WebMessageReceived", 34,
                           [&](auto* i) { i->add_WebMessageReceived(nullptr, &token); }),
      on<ICoreWebView2_13>("add_WebResourceRequested", 55,
                           [&](auto* i) { i->add_WebResourceRequested(nullptr, &token); }),
      on<ICoreWebView2_13>(
          "AddWebResourceRequestedFilter", 57,
          [](auto* i) { i->AddWebResourceRequestedFilter(nullptr, kWebResourceContextAll); }),
      on<ICoreWebView2_13>("add_WindowCloseRequested", 59,
                           [&](auto* i) { i->add_WindowCloseRequested(nullptr, &token); }),
      on<ICoreWebView2_13>("get_Profile", 105, [](auto* i) { i->get_Profile(nullptr); }),
      on<ICoreWebView2Profile>("put_PreferredColorScheme", 9,
                               [](auto* i) { i->put_PreferredColorScheme(kColorSchemeDark); }),
      on<ICoreWebView2Settings5>("put_IsStatusBarEnabled", 10,
                                 [](auto* i) { i->put_IsStatusBarEnabled(FALSE); }),
      on<ICoreWebView2Settings5>("put_AreDevToolsEnabled", 12,
                                 [](auto* i) { i->put_AreDevToolsEnabled(FALSE); }),
      on<ICoreWebView2Settings5>("put_AreDefaultContextMenusEnabled", 14,
                                 [](auto* i) { i->put_AreDefaultContextMenusEnabled(TRUE); }),
      on<ICoreWebView2Settings5>("put_IsZoomControlEnabled", 18,
                                 [](auto* i) { i->put_IsZoomControlEnabled(FALSE); }),
      on<ICoreWebView2Settings5>("put_UserAgent", 22, [](auto* i) { i->put_UserAgent(nullptr); }),
      on<ICoreWebView2Settings5>("put_AreBrowserAcceleratorKeysEnabled", 24,
                                 [](auto* i) { i->put_AreBrowserAcceleratorKeysEnabled(FALSE); }),
      on<ICoreWebView2Settings5>("put_IsPinchZoomEnabled", 30,
                                 [](auto* i) { i->put_IsPinchZoomEnabled(FALSE); }),
      on<ICoreWebView2WebMessageReceivedEventArgs>(
          "TryGetWebMessageAsString", 5, [](auto* i) { i->TryGetWebMessageAsString(nullptr); }),
      on<ICoreWebView2NavigationStartingEventArgs>("get_Uri", 3,
                                                   [](auto* i) { i->get_Uri(nullptr); }),
      on<ICoreWebView2NavigationStartingEventArgs>("put_Cancel", 8,
                                                   [](auto* i) { i->put_Cancel(FALSE); }),
      on<ICoreWebView2ProcessFailedEventArgs>("get_ProcessFailedKind", 3,
                                              [](auto* i) { i->get_ProcessFailedKind(nullptr); }),
      on<ICoreWebView2BrowserProcessExitedEventArgs>(
          "get_BrowserProcessExitKind", 3, [](auto* i) { i->get_BrowserProcessExitKind(nullptr); }),
      on<ICoreWebView2BrowserProcessExitedEventArgs>(
          "get_BrowserProcessId", 4, [](auto* i) { i->get_BrowserProcessId(nullptr); }),
      on<ICoreWebView2WebResourceRequestedEventArgs>("put_Response", 5,
                                                     [](auto* i) { i->put_Response(nullptr); }),
      // The ones the runtime calls on our objects.
      on<ICoreWebView2EnvironmentOptions>(
          "get_AdditionalBrowserArguments", 3,
          [](auto* i) { i->get_AdditionalBrowserArguments(nullptr); }),
      on<ICoreWebView2EnvironmentOptions>("get_Language", 5,
                                          [](auto* i) { i->get_Language(nullptr); }),
      on<ICoreWebView2EnvironmentOptions>(
          "get_TargetCompatibleBrowserVersion", 7,
          [](auto* i) { i->get_TargetCompatibleBrowserVersion(nullptr); }),
      on<ICoreWebView2EnvironmentOptions>(
          "put_AllowSingleSignOnUsingOSPrimaryAccount", 10,
          [](auto* i) { i->put_AllowSingleSignOnUsingOSPrimaryAccount(FALSE); }),
      on<ICoreWebView2WebMessageReceivedEventHandler>("Invoke", 3,
                                                      [](auto* i) { i->Invoke(nullptr, nullptr); }),
      on<ICoreWebView2ContentLoadingEventHandler>("Invoke", 3,
                                                  [](auto* i) { i->Invoke(nullptr, nullptr); }),
      on<ICoreWebView2ProcessFailedEventHandler>("Invoke", 3,
                                                 [](auto* i) { i->Invoke(nullptr, nullptr); }),
      on<ICoreWebView2BrowserProcessExitedEventHandler>(
          "Invoke", 3, [](auto* i) { i->Invoke(nullptr, nullptr); }),
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows every method
  // that has moved.
  for (const auto& c : cases) {
    EXPECT_EQ(c.slot_called(), c.slot) << c.method;
  }
}

// The usual lower-case text of an IID.
std::string text_of(const GUID& id) {
  // 32 hex digits and 4 dashes make 36 characters, plus the terminating NUL.
  char text[37];
  // Zero padding keeps the width fixed: a Data2 of 0x319 must print as 0319. The first two bytes
  // of Data4 form the fourth group and the other six the last.
  std::snprintf(text, sizeof(text), "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

// The numeric IIDs in the header against the interfaces' IIDs as the
// published tables write them: a mistyped byte makes the runtime answer
// E_NOINTERFACE, or hand us another interface laid out otherwise.
TEST(WebView2Declarations, EveryInterfaceHasItsOwnIid) {
  // The list also holds completion handlers and older base interfaces that have no slot case
  // above. Each version of an interface has its own identifier, so a new version needs its own
  // row.
  const std::pair<GUID, const char*> cases[] = {
      {ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::kIid,
       "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d"},
      {ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::kIid,
       "6c4819f3-c9b7-4260-8127-c9f5bde7f68c"},
      {ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::kIid,
       "b99369f3-9b11-47b5-bc6f-8e7895fcea17"},
      {ICoreWebView2ExecuteScriptCompletedHandler::kIid, "49511172-cc67-4bca-9923-137112f4c4cc"},
      {ICoreWebView2WebMessageReceivedEventHandler::kIid, "57213f19-00e6-49fa-8e07-898ea01ecbd2"},
      {ICoreWebView2NavigationStartingEventHandler::kIid, "9adbe429-f36d-432b-9ddc-f8881fbd76e3"},
      {ICoreWebView2ContentLoadingEventHandler::kIid, "364471e7-f2be-4910-bdba-d72077d51c4b"},
      {ICoreWebView2ProcessFailedEventHandler::kIid, "79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1"},
      {ICoreWebView2WindowCloseRequestedEventHandler::kIid, "5c19e9e0-092f-486b-affa-ca8231913039"},
      {ICoreWebView2FocusChangedEventHandler::kIid, "05ea24bd-6452-4926-9014-4b82b498135d"},
      {ICoreWebView2WebResourceRequestedEventHandler::kIid, "ab00b74c-15f1-4646-80e8-e76341d25d71"},
      {ICoreWebView2EnvironmentOptions::kIid, "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5"},
      {ICoreWebView2Environment::kIid, "b96d755e-0319-4e92-a296-23436f46a1fc"},
      {ICoreWebView2Environment5::kIid, "319e423d-e0d7-4b8d-9254-ae9475de9b17"},
      {ICoreWebView2BrowserProcessExitedEventHandler::kIid, "fa504257-a216-4911-a860-fe8825712861"},
      {ICoreWebView2BrowserProcessExitedEventArgs::kIid, "1f00663f-af8c-4782-9cdd-dd01c52e34cb"},
      {ICoreWebView2Controller::kIid, "4d00c0d1-9434-4eb6-8078-8697a560334f"},
      {ICoreWebView2::kIid, "76eceacb-0462-4d94-ac83-423a6793775e"},
      {ICoreWebView2_13::kIid, "f75f09a8-667e-4983-88d6-c8773f315e84"},
      {ICoreWebView2Profile::kIid, "79110ad3-cd5d-4373-8bc3-c60658f17a5f"},
      {ICoreWebView2Settings::kIid, "e562e4f0-d7fa-43ac-8d71-c05150499f00"},
      {ICoreWebView2Settings2::kIid, "ee9a0f68-f46c-4e32-ac23-ef8cac224d2a"},
      {ICoreWebView2Settings3::kIid, "fdb5ab74-af33-4854-84f0-0a631deb5eba"},
      {ICoreWebView2Settings5::kIid, "183e7052-1d03-43a0-ab99-98e043b66b39"},
      {ICoreWebView2WebMessageReceivedEventArgs::kIid, "0f99a40c-e962-4207-9e92-e3d542eff849"},
      {ICoreWebView2NavigationStartingEventArgs::kIid, "5b495469-e119-438a-9b18-7604f25f2e49"},
      {ICoreWebView2ContentLoadingEventArgs::kIid, "0c8a1275-9b6b-4901-87ad-70df25bafa6e"},
      {ICoreWebView2ProcessFailedEventArgs::kIid, "8155a9a4-1474-4a86-8cae-151b0fa6b8ca"},
      {ICoreWebView2WebResourceRequestedEventArgs::kIid, "453e667f-12c7-49d4-be6d-ddbe7956f57a"},
      {ICoreWebView2WebResourceResponse::kIid, "aafcc94f-fa27-48fd-97df-830ef75aaec9"},
  };
  for (const auto& [id, text] : cases) {
    // The left side is a std::string, so the contents are compared, not the addresses. A failure
    // prints both texts, and the expected one tells which row it was.
    EXPECT_EQ(text_of(id), text);
  }
}

}  // namespace
}  // namespace qelvo::shell::win32::wv2

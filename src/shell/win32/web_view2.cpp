/*
 * Brings up a WebView2 web view inside a native window, then relays the window's size, focus,
 * position and destruction to it. Control runs from create through build, a fixed sequence in
 * which every step needs the ones before it and the first failure ends the whole attempt with one
 * line of text. The runtime answers asynchronously, so the environment, controller and script
 * steps each start a request and pump a nested message loop until its handler marks a shared
 * Completion as done. Handlers that use the object check the shared alive_ flag first, which
 * release() clears before it lets go of the COM pointers.
 */
#include "shell/win32/web_view2.h"

#include <objbase.h>

#include <cwchar>

#include "shell/content_source.h"
#include "shell/page_channel.h"
#include "shell/win32/com_objects.h"
#include "shell/win32/ipc_script.h"
#include "shell/win32/runtime_calls.h"
#include "shell/win32/runtime_loader.h"
#include "shell/win32/runtime_search.h"
#include "shell/win32/system_functions.h"
#include "shell/win32/user_language.h"
#include "shell/win32/win32_platform.h"
#include "support/unicode/unicode.h"

namespace qelvo::shell::win32 {

namespace {

// Browser switches the runtime gets unless the entry names its own.
constexpr const wchar_t* kDefaultBrowserArguments =
    L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

// One completion being waited for. Shared with the handler, which the
// runtime may still call after the wait has been given up.
struct Completion {
  bool done = false;
  // Stays a failure until a handler overwrites it, so a completion that never ran cannot read as
  // success.
  HRESULT outcome = E_FAIL;
};

// The nested loop ended because the program is ending.
constexpr const char* kLoopEnded = "the event loop ended while waiting for the web view runtime";

}  // namespace

Result<std::unique_ptr<WebView2>, std::string> WebView2::create(Win32NativeWindow& window,
                                                                const WindowSpec& plan,
                                                                FirstPage first) {
  std::unique_ptr<WebView2> web_view(new WebView2(window, plan));
  // On failure the half-built object is destroyed here, and its destructor runs release():
  // completions still on their way then find *alive_ false and leave the object alone.
  if (auto built = web_view->build(plan, first); !built) return fail(built.error());
  return web_view;
}

WebView2::~WebView2() {
  release();
}

Result<void, std::string> WebView2::build(const WindowSpec& plan, FirstPage first) {
  const WindowEntry& entry = *plan.entry;
  if (auto done = create_environment(plan); !done) return done;
  watch_browser_exit();
  if (auto done = create_controller(); !done) return done;

  // A page's window.close(): the window goes at once, without a close request.
  const HWND handle = window_.handle();
  // Receives the token of one registration after another and is never read: these handlers are not
  // removed one by one.
  wv2::EventToken token{};
  auto done = step(web_view_->add_WindowCloseRequested(
                       make_callback<wv2::ICoreWebView2WindowCloseRequestedEventHandler>(
                           [handle](wv2::ICoreWebView2*, IUnknown*) -> HRESULT {
                             return DestroyWindow(handle) ? S_OK : E_FAIL;
                           })
                           .get(),
                       &token),
                   "the page-close handler could not be registered");
  if (!done) return done;

  if (done = apply_settings(entry); !done) return done;
  // With no theme named, the profile's colour scheme is left untouched. A failure inside does not
  // stop the build, unlike the steps around it.
  if (entry.theme) set_color_scheme(*entry.theme);
  if (done = step(controller_->put_Bounds(window_.web_view_area()),
                  "the web view's bounds could not be set");
      !done) {
    return done;
  }

  // Scripts run only in documents created after they are registered, so all of them have to be in
  // place before the navigation below. Each add_script waits for the runtime's confirmation, so
  // the bridge script is registered before any of the plan's own.
  if (done = add_script(webview2_ipc_script()); !done) return done;
  for (const auto& script : plan.page_scripts) {
    if (done = add_script(script); !done) return done;
  }
  if (done = add_handlers(plan); !done) return done;

  // Success here means only that the navigation was accepted, not that the page has loaded. The
  // handlers are already registered, so the events of this first navigation reach them too.
  const HRESULT opened = first == FirstPage::kStoppedPage
                             ? show_stopped_page()
                             : web_view_->Navigate(to_wide(service_address_).c_str());
  if (done = step(opened, "navigation failed"); !done) return done;

  // The on_parent_* calls come through this host pointer, so the window gets it only once the
  // controller and web view exist.
  if (!window_.attach_web_view_host(this)) {
    return fail("the window could not be hooked: " + system_error_text(GetLastError()));
  }
  if (done = step(controller_->put_IsVisible(TRUE), "the web view could not be shown"); !done) {
    return done;
  }
  if (done = step(controller_->MoveFocus(wv2::kMoveFocusProgrammatic),
                  "the focus could not be moved into the web view");
      !done) {
    return done;
  }
  if (entry.file_drop_enabled) window_.take_over_file_drop();

  Win32NativeWindow* window = &window_;
  // Makes both focus handlers: true for the one that reports focus gained, false for the one that
  // reports it lost. They hold the window's pointer instead of this, and use it only while alive_
  // is still true.
  const auto focus_handler = [window, alive = alive_](bool focused) {
    return make_callback<wv2::ICoreWebView2FocusChangedEventHandler>(
        [window, alive, focused](wv2::ICoreWebView2Controller*, IUnknown*) -> HRESULT {
          if (*alive) window->post_focus(focused);
          return S_OK;
        });
  };
  if (done = step(controller_->add_GotFocus(focus_handler(true).get(), &token),
                  "the focus handler could not be registered");
      !done) {
    return done;
  }
  return step(controller_->add_LostFocus(focus_handler(false).get(), &token),
              "the focus handler could not be registered");
}

Result<void, std::string> WebView2::create_environment(const WindowSpec& plan) {
  auto options = ComPtr<wv2::ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions());
  // The language of the program's own words too (words_tables.cpp).
  const std::wstring language = user_interface_language();
  if (!language.empty()) options->put_Language(language.c_str());
  // The entry's arguments replace the defaults and are not added to them: an entry that names only
  // "--lang=de" also loses the --disable-features list. An empty string that is present counts as
  // named, and yields no switches.
  const std::wstring arguments = plan.entry->additional_browser_args
                                     ? to_wide(*plan.entry->additional_browser_args)
                                     : std::wstring(kDefaultBrowserArguments);
  options->put_AdditionalBrowserArguments(arguments.c_str());
  options->put_TargetCompatibleBrowserVersion(kOldestUsableRuntime);

  // Kept in a named variable because its c_str() is passed on below. A plan without a folder
  // passes null, not an empty string.
  const std::wstring data_folder = plan.data_folder ? to_wide(*plan.data_folder) : L"";
  auto wait = std::make_shared<Completion>();
  auto completed = make_callback<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [this, wait, alive = alive_](HRESULT result, wv2::ICoreWebView2Environment* environment) {
        // The first call decides; a later one, or one that arrives after release(), must not touch
        // environment_ or the outcome.
        if (!*alive || wait->done) return S_OK;
        wait->outcome = result;
        // What arrives is used only as the environment it claims to be.
        if (SUCCEEDED(result)) {
          // QueryInterface also gives environment_ a reference of its own, which outlasts this
          // call. A success code with a null environment is turned into E_POINTER, so a good
          // outcome means the pointer is set.
          wait->outcome = environment ? environment->QueryInterface(
                                            wv2::ICoreWebView2Environment::kIid,
                                            reinterpret_cast<void**>(environment_.put()))
                                      : E_POINTER;
        }
        wait->done = true;
        return S_OK;
      });
  auto started = start_environment(plan.data_folder ? data_folder.c_str() : nullptr, options.get(),
                                   completed.get());
  if (!started) return fail(started.error());
  // False means the loop ended first. The handler shares ownership of the Completion, so a late
  // call still writes to valid memory.
  if (!wait_until([&wait] { return wait->done; })) return fail(kLoopEnded);
  const HRESULT outcome = wait->outcome;
  if (FAILED(outcome)) {
    // ERROR_FILE_NOT_FOUND is 2, which as an HRESULT is 0x80070002. It gets wording of its own
    // because here it means a missing runtime, not a missing data file.
    if (outcome == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
      return fail("no WebView2 runtime was found: " + started.value() + " reports " +
                  hresult_text(outcome));
    }
    return fail(started.value() + ": " + hresult_text(outcome));
  }
  return {};
}

// Needs environment_ from create_environment. On success both controller_ and web_view_ are set,
// and build uses them from then on without null checks.
Result<void, std::string> WebView2::create_controller() {
  auto wait = std::make_shared<Completion>();
  auto completed = make_callback<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [this, wait, alive = alive_](HRESULT result, wv2::ICoreWebView2Controller* controller) {
        if (!*alive || wait->done) return S_OK;
        // S_OK with a null controller becomes E_POINTER; a failure code passes through unchanged.
        wait->outcome = SUCCEEDED(result) && !controller ? E_POINTER : result;
        if (SUCCEEDED(wait->outcome)) {
          // The pointer is only lent for the length of the call, so a reference of our own is
          // taken.
          controller_ = ComPtr<wv2::ICoreWebView2Controller>::share(controller);
        }
        wait->done = true;
        return S_OK;
      });
  const HRESULT started =
      environment_->CreateCoreWebView2Controller(window_.handle(), completed.get());
  if (FAILED(started)) return fail(hresult_text(started));
  if (!wait_until([&wait] { return wait->done; })) return fail(kLoopEnded);
  if (FAILED(wait->outcome)) return fail(hresult_text(wait->outcome));
  const HRESULT got = controller_->get_CoreWebView2(web_view_.put());
  if (FAILED(got) || !web_view_) return fail(hresult_text(FAILED(got) ? got : E_POINTER));
  return {};
}

// Runs before the first navigation because the runtime applies changed settings from the next
// navigation on. A setting that cannot be made fails the build.
Result<void, std::string> WebView2::apply_settings(const WindowEntry& entry) {
  ComPtr<wv2::ICoreWebView2Settings> settings;
  const HRESULT got = web_view_->get_Settings(settings.put());
  if (FAILED(got) || !settings) {
    return step(FAILED(got) ? got : E_POINTER, "the web view's settings could not be read");
  }
  // Browser accelerator keys stay on: the runtime's default is what we want.
  using Put = HRESULT (STDMETHODCALLTYPE wv2::ICoreWebView2Settings::*)(BOOL);
  // Each row pairs a setter, called through a member pointer, with its value and the error text
  // for its failure, so another BOOL setting of this interface needs only another row.
  const struct {
    Put put;
    BOOL value;
    const char* failure;
  } switches[] = {
      {&wv2::ICoreWebView2Settings::put_IsStatusBarEnabled, FALSE,
       "the status bar could not be turned off"},
      {&wv2::ICoreWebView2Settings::put_AreDefaultContextMenusEnabled, TRUE,
       "the context menus could not be turned on"},
      {&wv2::ICoreWebView2Settings::put_IsZoomControlEnabled, FALSE,
       "zoom could not be turned off"},
      {&wv2::ICoreWebView2Settings::put_AreDevToolsEnabled, FALSE,
       "the developer tools could not be turned off"},
  };
  for (const auto& setting : switches) {
    if (auto done = step((settings.get()->*setting.put)(setting.value), setting.failure); !done) {
      return done;
    }
  }
  // Every runtime that meets our target version has pinch zoom control; one
  // that lacks it would leave the page zoomable against the settings.
  auto settings5 = settings.query<wv2::ICoreWebView2Settings5>();
  if (auto done = step(settings5 ? settings5->put_IsPinchZoomEnabled(FALSE) : E_NOINTERFACE,
                       "pinch zoom could not be turned off");
      !done) {
    return done;
  }
  // A runtime without the interface counts as a failure: the page would otherwise load under a
  // user agent the entry did not ask for.
  if (entry.user_agent) {
    auto settings2 = settings.query<wv2::ICoreWebView2Settings2>();
    if (auto done = step(settings2 ? settings2->put_UserAgent(to_wide(*entry.user_agent).c_str())
                                   : E_NOINTERFACE,
                         "the user agent could not be set");
        !done) {
      return done;
    }
  }
  return {};
}

// The handler captures only the Completion and not the object, so it needs no alive_ check. The
// script's id is ignored, which leaves no way to remove the script later.
Result<void, std::string> WebView2::add_script(const std::string& script) {
  auto wait = std::make_shared<Completion>();
  auto completed =
      make_callback<wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
          [wait](HRESULT result, LPCWSTR) {
            if (wait->done) return S_OK;
            wait->outcome = result;
            wait->done = true;
            return S_OK;
          });
  const HRESULT started =
      web_view_->AddScriptToExecuteOnDocumentCreated(to_wide(script).c_str(), completed.get());
  if (FAILED(started)) return fail(hresult_text(started));
  if (!wait_until([&wait] { return wait->done; })) return fail(kLoopEnded);
  if (FAILED(wait->outcome)) return fail(hresult_text(wait->outcome));
  return {};
}

// Fire and forget: neither the result nor an error comes back, and without a web view the script
// is dropped.
void WebView2::evaluate_script(const std::string& script) {
  if (web_view_) web_view_->ExecuteScript(to_wide(script).c_str(), nullptr);
}

void WebView2::set_color_scheme(Theme theme) {
  // Runtimes before the profile interface keep following the system.
  auto newer = web_view_.query<wv2::ICoreWebView2_13>();
  if (!newer) return;
  ComPtr<wv2::ICoreWebView2Profile> profile;
  if (FAILED(newer->get_Profile(profile.put())) || !profile) return;
  // Anything but kDark selects the light scheme.
  profile->put_PreferredColorScheme(theme == Theme::kDark ? wv2::kColorSchemeDark
                                                          : wv2::kColorSchemeLight);
}

void WebView2::on_parent_resized(RECT client) {
  if (controller_) controller_->put_Bounds(client);
}

void WebView2::on_parent_focused() {
  if (controller_) controller_->MoveFocus(wv2::kMoveFocusProgrammatic);
}

// The runtime places its popups, such as drop-down lists, by screen position, and must be told
// when the parent moves even though the bounds inside it stay the same.
void WebView2::on_parent_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

// The object itself lives on with null pointers, so later calls to the on_parent_* methods,
// evaluate_script or load_service do nothing.
void WebView2::on_parent_destroyed() {
  release();
}

// May run twice, once when the window is destroyed and again from the destructor; the second pass
// finds the pointers null and changes nothing. The flag is cleared first, so a handler called
// during the teardown below already sees the object as gone.
void WebView2::release() {
  *alive_ = false;
  // A set environment5_ implies a valid token, since watch_browser_exit resets the pointer when
  // registration fails. Removal has to come before the reset.
  if (environment5_) environment5_->remove_BrowserProcessExited(browser_exit_token_);
  environment5_.reset();
  web_view_.reset();
  // Close() shuts the web view down explicitly, whatever references to the controller are still
  // held elsewhere, so it must come before our own is dropped.
  if (controller_) controller_->Close();
  controller_.reset();
  environment_.reset();
}

}  // namespace qelvo::shell::win32

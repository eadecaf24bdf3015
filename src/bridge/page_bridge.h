// The native half of the page bridge: every text a page posts arrives here,
// is parsed, checked against the page's origin and routed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_host.h"
#include "bridge/origin.h"
#include "bridge/reply.h"
#include "shell/window.h"
#include "support/json/json.h"

namespace qelvo::bridge {

// cmd, payload, window, reply
using AppCommandHandler =
    std::function<void(const std::string&, const json::Value&,
                       const std::shared_ptr<shell::Window>&, const ReplyHandle&)>;
// module name, payload, window, reply
using ModuleHandler = std::function<void(const std::string&, json::Value,
                                         const std::shared_ptr<shell::Window>&, ReplyHandle)>;
// The window and the address of its new document.
using PageLoadListener = std::function<void(shell::Window&, const std::string& url)>;
// Hands an address to the system's handler, with Shell "open"'s checks.
using ExternalOpener = std::function<void(std::string address)>;

// Answers every application command with "not implemented".
void reject_not_implemented(const std::string& cmd, const json::Value& payload,
                            const std::shared_ptr<shell::Window>& window, const ReplyHandle& reply);

class PageBridge {
 public:
  explicit PageBridge(BridgeHost& host, std::vector<RemoteAccessGrant> grants = {});

  void set_app_command_handler(AppCommandHandler handler) { app_commands_ = std::move(handler); }
  void set_module_handler(ModuleHandler handler) { modules_ = std::move(handler); }
  void set_external_opener(ExternalOpener opener) { external_opener_ = std::move(opener); }
  void add_page_load_listener(PageLoadListener listener) {
    page_load_listeners_.push_back(std::move(listener));
  }

  // UI thread. Never throws; everything it has to say goes to the page.
  void handle_page_message(const std::shared_ptr<shell::Window>& window, std::string_view text);

  // UI thread. The window's page led it to `address`, which its web view
  // cannot show (a mail link followed in the window, a location set to a
  // telephone address). It is opened as if the page had asked Shell "open"
  // for it: only for a page that may use the services, and only when the
  // open pattern lets the address through.
  void handle_external_navigation(const std::shared_ptr<shell::Window>& window,
                                  std::string address);

 private:
  PageOrigin classify(std::string address, const std::string& label);
  void route_plugin(const std::string& cmd, const PageOrigin& origin, const ReplyHandle& reply);
  void page_loaded(shell::Window& window, const json::Value& payload);

  GrantList grants_;
  url::Url reference_;
  AppCommandHandler app_commands_ = reject_not_implemented;
  ModuleHandler modules_;
  ExternalOpener external_opener_;
  std::vector<PageLoadListener> page_load_listeners_;
  // The last page classified. A page sends many messages from one address,
  // and the grants never change once the bridge exists, so its address is
  // parsed once rather than for every message.
  struct ClassifiedPage {
    std::string address;
    std::string label;
    PageOrigin origin;
  };
  std::optional<ClassifiedPage> last_page_;
};

}  // namespace qelvo::bridge

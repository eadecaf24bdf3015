#include "bridge/page_bridge.h"

#include <algorithm>

#include "bridge/bridge_message.h"
#include "bridge/names.h"
#include "shell/content_source.h"

namespace qelvo::bridge {

namespace {

constexpr const char* kNotAllowedByScope = "Not allowed by the scope";

// The program's own pages use the services; a remote page only when its grant
// says so.
bool may_use_modules(const PageOrigin& origin) {
  return !origin.grant || origin.grant->enable_platform_apis;
}

// Every occurrence of the prefix goes, then the name runs up to the first "|".
std::pair<std::string, std::string> split_plugin_command(const std::string& cmd) {
  std::string rest = cmd;
  const std::string prefix = kPluginPrefix;
  for (auto at = rest.find(prefix); at != std::string::npos; at = rest.find(prefix, at)) {
    rest.erase(at, prefix.size());
  }
  const auto bar = rest.find('|');
  if (bar == std::string::npos) return {rest, {}};
  return {rest.substr(0, bar), rest.substr(bar + 1)};
}

}  // namespace

void reject_not_implemented(const std::string&, const json::Value&,
                            const std::shared_ptr<shell::Window>&, const ReplyHandle& reply) {
  reply.reject(json::Value("not implemented"));
}

PageBridge::PageBridge(BridgeHost& host, std::vector<RemoteAccessGrant> grants)
    : grants_(std::move(grants)),
      reference_(
          shell::reference_address(host.settings().content_source(),
                                   host.settings().config.security.local_content_over_http)) {}

void PageBridge::handle_page_message(const std::shared_ptr<shell::Window>& window,
                                     std::string_view text) {
  auto parsed = parse_bridge_message(text);
  if (!parsed) {
    // The page learns of it only on its console: there is no callback id to
    // answer.
    window->evaluate_script("console.error(" +
                            json::quote(shell_error_from(parsed.error()).text()) + ")");
    return;
  }
  BridgeMessage& message = parsed.value();

  if (!window->is_open()) return;
  // The page is judged by the address its own document was committed at.
  // The web view's address is no substitute: it moves on to a navigation as
  // soon as that starts, and the old document goes on posting meanwhile.
  const PageOrigin origin = classify(window->document().address, window->label());

  if (message.cmd == kPageLoadCommand) {
    page_loaded(*window, message.payload);
    return;
  }

  const ReplyHandle reply(window, message.callback, message.error);
  if (!origin.local && !origin.grant) {
    reply.reject(json::Value(origin.refusal));
    return;
  }

  if (message.module) {
    if (!may_use_modules(origin)) {
      reply.reject(json::Value(kNotAllowedByScope));
      return;
    }
    if (modules_) {
      modules_(*message.module, std::move(message.payload), window, reply);
    } else {
      reply.reject(json::Value("not implemented"));
    }
    return;
  }

  if (message.cmd.starts_with(kPluginPrefix)) {
    route_plugin(message.cmd, origin, reply);
    return;
  }

  app_commands_(message.cmd, message.payload, window, reply);
}

void PageBridge::handle_external_navigation(const std::shared_ptr<shell::Window>& window,
                                            std::string address) {
  if (!window->is_open() || !external_opener_) return;
  // Nobody asked through the channel, so nobody is answered: a refusal is
  // silent, as the navigation itself was.
  const PageOrigin origin = classify(window->document().address, window->label());
  if ((origin.local || origin.grant) && may_use_modules(origin)) {
    external_opener_(std::move(address));
  }
}

PageOrigin PageBridge::classify(std::string address, const std::string& label) {
  if (!last_page_ || last_page_->address != address || last_page_->label != label) {
    PageOrigin origin = grants_.classify(address, reference_, label);
    last_page_ = ClassifiedPage{std::move(address), label, std::move(origin)};
  }
  return last_page_->origin;
}

void PageBridge::route_plugin(const std::string& cmd, const PageOrigin& origin,
                              const ReplyHandle& reply) {
  const auto [name, plugin_command] = split_plugin_command(cmd);
  if (origin.grant) {
    const auto& allowed = origin.grant->plugins;
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      reply.reject(json::Value(kNotAllowedByScope));
      return;
    }
  }
  // No plugins are registered in this program.
  reply.reject(json::Value("plugin " + name + " not found"));
}

void PageBridge::page_loaded(shell::Window& window, const json::Value& payload) {
  const auto url = payload.find("url");
  if (url == payload.end() || !url->is_string()) return;  // not a usable notice: dropped
  const std::string address = url->get<std::string>();
  for (const auto& listener : page_load_listeners_) listener(window, address);
}

}  // namespace qelvo::bridge

/*
 * Connects the shell's hooks to one ProgramBridge, which owns the host, page bridge, event hub and
 * module dispatcher. Each hook fetches that object, building it if need be, and forwards its call:
 * scripts for a new document, windows to the event hub, messages and external navigations to the
 * page bridge. The page bridge in turn hands module requests and approved addresses to the
 * dispatcher through the handlers set in the constructor.
 */
#include "bridge/program_bridge.h"

#include "bridge/events/event_hub.h"
#include "bridge/modules/module_dispatcher.h"
#include "bridge/scripts/page_scripts.h"
#include "bridge/shell_host.h"

namespace qelvo::bridge {

namespace {

// Everything the bridge keeps for the running program; made on first use,
// when the shell exists, and kept until the process ends.
struct ProgramBridge {
  ProgramBridge(shell::Shell& shell, const SharedSettings& settings,
                const AppCommandHandler& app_commands)
      : host(shell, settings),
        pages(host, settings->config.security.remote_ipc_access),
        events(host),
        modules(host, events),
        script_settings(page_script_settings(*settings)) {
    pages.set_app_command_handler(app_commands);
    // The handlers capture this, so the object must stay at one address; the unique_ptr that holds
    // it sees to that.
    pages.set_module_handler([this](const std::string& module, json::Value payload,
                                    const std::shared_ptr<shell::Window>& window,
                                    ReplyHandle reply) {
      modules.dispatch_module_request(module, std::move(payload), window, std::move(reply));
    });
    pages.set_external_opener(
        [this](std::string address) { modules.open_without_answer(std::move(address)); });
  }

  // Members are built in this order: host comes first because the next three are constructed from
  // it, and events precedes modules, which takes it too.
  ShellHost host;
  PageBridge pages;
  EventHub events;
  ModuleDispatcher modules;
  PageScriptSettings script_settings;
};

}  // namespace

void install_page_bridge(shell::ShellBuilder& builder, SharedSettings settings,
                         AppCommandHandler app_commands) {
  // The hooks hold copies of bridge_for but share this one slot, so whichever runs first builds
  // the bridge and the others find it there.
  auto state = std::make_shared<std::unique_ptr<ProgramBridge>>();
  auto bridge_for = [state, settings, app_commands](shell::Shell& shell) -> ProgramBridge& {
    if (!*state) *state = std::make_unique<ProgramBridge>(shell, settings, app_commands);
    return **state;
  };

  builder.page_scripts = [bridge_for](shell::Shell& shell, const shell::Window& window,
                                      const std::vector<std::string>& labels) {
    return build_page_scripts(window.label(), labels, bridge_for(shell).script_settings);
  };
  builder.on_window_created = [bridge_for](shell::Shell& shell, shell::Window& window) {
    bridge_for(shell).events.attach(window.shared_from_this());
  };
  builder.on_page_message = [bridge_for](shell::Shell& shell, shell::Window& window,
                                         std::string text) {
    bridge_for(shell).pages.handle_page_message(window.shared_from_this(), text);
  };
  builder.on_external_navigation = [bridge_for](shell::Shell& shell, shell::Window& window,
                                                std::string address) {
    bridge_for(shell).pages.handle_external_navigation(window.shared_from_this(),
                                                       std::move(address));
  };
}

}  // namespace qelvo::bridge

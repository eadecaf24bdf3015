#include "bridge/modules/module_dispatcher.h"

#include <type_traits>
#include <utility>

#include "bridge/modules/shell_open.h"
#include "bridge/modules/window_queries.h"
#include "shell/errors.h"
#include "support/semver/semver.h"

namespace qelvo::bridge {

std::string decoding_failure_answer(std::string_view module, const std::string& text) {
  constexpr std::string_view kUnknownVariant = "unknown variant";
  if (text.starts_with(kUnknownVariant)) {
    const std::size_t open = text.find('`');
    const std::size_t close = open == std::string::npos ? open : text.find('`', open + 1);
    if (close != std::string::npos) {
      const std::string_view name = std::string_view(text).substr(open + 1, close - open - 1);
      // The rejected name is the module's own: either the module is not one
      // of ours, or the page sent the module name as a command. Both read
      // best as a module that is not enabled.
      if (name == module) {
        return "The `" + std::string(module) +
               "` module is not enabled. You must enable one of its APIs in the allowlist.";
      }
      // Window commands outside the queries are unknown to the decoder
      // rather than refused by it; this is where they are refused.
      if (module == "Window") {
        return shell::ShellError{
            shell::ShellErrorKind::kNotAllowed, std::string(window_api_name(name)), {}, {}}
            .text();
      }
    }
  }
  return text;
}

void ModuleDispatcher::dispatch_module_request(const std::string& module, json::Value payload,
                                               std::shared_ptr<shell::Window> window,
                                               ReplyHandle reply) {
  // The bridge's module field names the module, whatever the page may have
  // put under "module" itself.
  if (payload.is_object()) payload["module"] = module;

  auto decoded = decode_module_request(payload);
  if (!decoded) {
    reply.reject(json::Value(decoding_failure_answer(module, decoded.error())));
    return;
  }

  // Which document asked: by the time the task runs, the window may show
  // another one.
  const shell::DocumentId document = window->document().id;
  host_.spawn(
      [this, request = std::move(decoded).value(), window = std::move(window), document, reply] {
        auto answer = run(request, window, document);
        if (answer) {
          reply.resolve(*answer);
        } else {
          reply.reject(json::Value(answer.error()));
        }
      });
}

void ModuleDispatcher::open_without_answer(std::string address) {
  host_.spawn([this, request = OpenAddress{std::move(address), std::nullopt}] {
    (void)open_address(host_, request);
  });
}

Result<json::Value, std::string> ModuleDispatcher::run(const ModuleRequest& request,
                                                       const std::shared_ptr<shell::Window>& caller,
                                                       shell::DocumentId document) {
  return std::visit(
      [&](const auto& command) -> Result<json::Value, std::string> {
        using Command = std::decay_t<decltype(command)>;
        if constexpr (std::is_same_v<Command, AppCommand>) {
          const AppInfo& info = host_.settings().app_info;
          switch (command) {
            case AppCommand::kGetAppVersion:
              return json::Value(to_string(info.version));
            case AppCommand::kGetAppName:
              return json::Value(info.name);
            case AppCommand::kGetShellVersion:
              return json::Value(kShellVersion);
          }
          return json::Value(nullptr);
        } else if constexpr (std::is_same_v<Command, ManageWindow>) {
          return manage_window(command, caller);
        } else if constexpr (std::is_same_v<Command, OpenAddress>) {
          return open_address(host_, command);
        } else if constexpr (std::is_same_v<Command, EventCommand>) {
          auto result = events_.run(command, caller, document);
          if (!result) return fail(result.error().text());
          return std::move(result).value();
        } else {
          static_assert(std::is_same_v<Command, NotificationCommand>);
          // This build never shows notifications, so it never asks either.
          if (command == NotificationCommand::kRequestPermission) return json::Value("denied");
          return json::Value(false);
        }
      },
      request);
}

Result<json::Value, std::string> ModuleDispatcher::manage_window(
    const ManageWindow& request, const std::shared_ptr<shell::Window>& caller) {
  std::shared_ptr<shell::Window> target = caller;
  if (request.label && !request.label->empty()) target = host_.find_window(*request.label);
  if (!target) {
    return fail(shell::ShellError{shell::ShellErrorKind::kNoSuchWindow, {}, {}, {}}.text());
  }
  auto answer = ask_window(host_, target, request.query);
  if (!answer) return fail(shell::ShellError::from(answer.error()).text());
  return std::move(answer).value();
}

}  // namespace qelvo::bridge

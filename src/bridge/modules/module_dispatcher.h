// The built-in page services: App, Window, Shell, Event and Notification.
//
// The bridge hands over every message that names a module. The dispatcher
// decodes it on the thread that received it, answers decoding failures at
// once, and runs every decoded command as its own background task, which
// answers when it is done: answers may reach the page in another order than
// the requests were sent.
#pragma once

#include <memory>
#include <string>

#include "bridge/bridge_host.h"
#include "bridge/events/event_hub.h"
#include "bridge/modules/module_request.h"
#include "bridge/reply.h"
#include "shell/window.h"
#include "support/json/json.h"
#include "support/result.h"

namespace qelvo::bridge {

class ModuleDispatcher {
 public:
  // Both must outlive the dispatcher, and the dispatcher every task it has
  // spawned.
  ModuleDispatcher(BridgeHost& host, EventHub& events) : host_(host), events_(events) {}
  ModuleDispatcher(const ModuleDispatcher&) = delete;
  ModuleDispatcher& operator=(const ModuleDispatcher&) = delete;

  void dispatch_module_request(const std::string& module, json::Value payload,
                               std::shared_ptr<shell::Window> window, ReplyHandle reply);

  // An address a page led its window to that the web view cannot show: the
  // Shell "open" task for it, on the background pool, with no one to answer.
  void open_without_answer(std::string address);

  // One decoded command from `caller`'s document `document`, run to its
  // answer (null, a value, or the error text). Blocks for window queries and
  // for opening addresses.
  Result<json::Value, std::string> run(const ModuleRequest& request,
                                       const std::shared_ptr<shell::Window>& caller,
                                       shell::DocumentId document);

 private:
  Result<json::Value, std::string> manage_window(const ManageWindow& request,
                                                 const std::shared_ptr<shell::Window>& caller);

  BridgeHost& host_;
  EventHub& events_;
};

// What the page receives for a request that failed to decode with `text`.
std::string decoding_failure_answer(std::string_view module, const std::string& text);

}  // namespace qelvo::bridge

/*
 * Joins a window's native half to its owner and listeners. Scripts and tasks run at once on the UI
 * thread and are posted through the owner from elsewhere, holding the window only weakly so that
 * queued work does not keep it alive. Changes come back through on_change, which tells the
 * listeners before it acts on a close or an end.
 */
#include "shell/window.h"

#include "shell/file_scope.h"

namespace qelvo::shell {

bool Window::evaluate_script(std::string script) {
  if (owner_.on_ui_thread()) {
    if (native_) native_->evaluate_script(script);
    return true;
  }
  return owner_.post([weak = weak_from_this(), script = std::move(script)] {
    if (auto window = weak.lock(); window && window->native_) {
      window->native_->evaluate_script(script);
    }
  });
}

bool Window::run_in_document(DocumentId document, std::function<void(Window&)> task) {
  // Checked when the work runs, not when it is posted: a task for document 7 is dropped if 8 is
  // shown by then.
  auto run_if_shown = [document](Window& window, const std::function<void(Window&)>& work) {
    if (window.native_ && window.document_.id == document) work(window);
  };
  if (owner_.on_ui_thread()) {
    run_if_shown(*this, task);
    return true;
  }
  return owner_.post([weak = weak_from_this(), task = std::move(task), run_if_shown] {
    if (auto window = weak.lock()) run_if_shown(*window, task);
  });
}

void Window::on_change(const WindowChange& change) {
  // Set before the listeners hear of it, so a run_in_document call from one of them is matched
  // against the new document.
  if (const auto* shown = std::get_if<DocumentShown>(&change)) document_ = shown->document;

  // Dropped paths become reachable before anyone hears of the drop.
  if (const auto* drag = std::get_if<FileDrag>(&change)) {
    if (const auto* dropped = std::get_if<FilesDropped>(&drag->event)) {
      for (const auto& path : dropped->paths) owner_.file_scope().allow_dropped_path(path);
    }
  }

  // Keep ourselves alive: a listener may close the window.
  auto self = shared_from_this();
  for (const auto& listener : listeners_) listener(change);

  if (const auto* close = std::get_if<CloseAsked>(&change)) {
    // After the loop, so that every listener has had its chance to cancel.
    if (!close->cancel.cancelled() && native_) native_->destroy();
  } else if (std::holds_alternative<WindowGone>(change)) {
    owner_.window_gone(*this);
  }
}

void Window::on_page_message(std::string text) {
  owner_.page_message(*this, std::move(text));
}

void Window::on_external_navigation(std::string address) {
  // A page that keeps clicking its own mail link would open the mail
  // program as often.
  if (!external_opens_.take(PacingClock::now())) return;
  owner_.external_navigation(*this, std::move(address));
}

Recovery Window::on_process_ended(const ProcessEnded& ended) {
  return recoveries_.decide(ended, RecoveryPacer::Clock::now());
}

void Window::on_user_reload() {
  recoveries_.user_reloaded();
}

}  // namespace qelvo::shell

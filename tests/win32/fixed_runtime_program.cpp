// QelvoChat built with a fixed runtime: its settings name the folder
// "fixed-runtime" beside the executable, where the tests put the runtime.
#include <memory>
#include <utility>

#include "main/entry_point.h"

int main(int argc, char** argv) {
  auto built = qelvo::build_app_settings(QELVO_SERVICE_URL);
  if (!built) return 1;
  auto settings = std::make_shared<qelvo::AppSettings>(*built.value());
  settings->config.bundle.webview_runtime = qelvo::FixedRuntime{"fixed-runtime"};
  return qelvo::run_program(argc, argv, std::move(settings));
}

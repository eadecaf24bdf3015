#include "main/entry_point.h"

#include <cstdio>
#include <string>

#include "bridge/app_command.h"
#include "bridge/program_bridge.h"
#include "settings/app_settings.h"
#include "shell/shell.h"
#include "shell/startup_marks.h"

namespace qelvo {

namespace {

int report_start_failure(const std::string& description) {
  std::fprintf(stderr, "%s: %s\n", kStartFailureSentence, description.c_str());
  std::fflush(stderr);
  return kStartFailureStatus;
}

}  // namespace

int program_main(int argc, char** argv, std::string_view service_url,
                 const std::function<void(shell::ShellBuilder&)>& adjust) {
  shell::startup_mark("main");
  auto built = build_app_settings(service_url);
  if (!built) return report_start_failure(built.error());
  shell::startup_mark("settings built");
  return run_program(argc, argv, std::move(built).value(), adjust);
}

int run_program(int argc, char** argv, SharedSettings settings,
                const std::function<void(shell::ShellBuilder&)>& adjust) {
  shell::ShellBuilder builder = shell::ShellBuilder::with_defaults();
  bridge::install_page_bridge(builder, settings, bridge::handle_app_command);
  // A null `adjust` arrives as an empty std::function, and calling one throws, hence the test.
  if (adjust) adjust(builder);

  // There is no success branch, because a return from run is itself the failure.
  const std::string error = shell::run(std::move(builder), shell_settings_from(settings),
                                       shell::make_platform(argc, argv));
  return report_start_failure(error);
}

}  // namespace qelvo

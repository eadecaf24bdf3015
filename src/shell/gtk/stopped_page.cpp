#include "shell/gtk/stopped_page.h"

#include "shell/gtk/program_page.h"
#include "shell/process_recovery.h"

namespace qelvo::shell::gtk {

std::string stopped_page_html(const std::string& service_address) {
  return program_page_html({
      .heading = stopped_page::kHeading,
      .reason = stopped_page::kReason,
      .address = service_address,
      .detail = "",
      .button = stopped_page::kButton,
      .note = stopped_page::kNote,
  });
}

}  // namespace qelvo::shell::gtk

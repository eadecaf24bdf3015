/*
 * Fills the common program page with the stopped page's texts, translated anew at each call, and
 * the caller's address; the detail is left empty.
 */
#include "shell/gtk/stopped_page.h"

#include "shell/gtk/program_page.h"
#include "shell/process_recovery.h"
#include "shell/words.h"

namespace qelvo::shell::gtk {

std::string stopped_page_html(const std::string& service_address) {
  return program_page_html({
      .heading = words::tr(stopped_page::kHeading),
      .reason = words::tr(stopped_page::kReason),
      .address = service_address,
      .detail = "",
      .button = words::tr(stopped_page::kButton),
      .note = words::tr(stopped_page::kNote),
  });
}

}  // namespace qelvo::shell::gtk

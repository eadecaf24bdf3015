// What the window shows once its page has stopped working too often to be
// loaded again by itself (see RecoveryPacer): the user's own Reload is the
// next try.
#pragma once

#include <string>

namespace qelvo::shell::gtk {

// The page for the service at `service_address`; its button loads the service.
std::string stopped_page_html(const std::string& service_address);

}  // namespace qelvo::shell::gtk

#pragma once

namespace qelvo {

// The address of the service's web application, fixed when the program is
// built. Kept in its own object so a test build can point it at loopback.
const char* service_url_text();

}  // namespace qelvo

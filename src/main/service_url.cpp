/*
 * Makes the build's service address macro available as a function.
 */
#include "main/service_url.h"

#ifndef QELVO_SERVICE_URL
#error "QELVO_SERVICE_URL must be defined by the build"
#endif

namespace qelvo {

const char* service_url_text() {
  return QELVO_SERVICE_URL;
}

}  // namespace qelvo

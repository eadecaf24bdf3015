// The address a window's web view opens.
#pragma once

#include "shell/content_source.h"
#include "shell/errors.h"
#include "shell/window_entry.h"
#include "support/result.h"
#include "support/url/url.h"

namespace qelvo::shell {

// "index.html" stands for the base itself; other relative paths resolve
// against it; absolute URLs are taken as they are. Data URLs are refused.
Result<url::Url, ShellError> window_address(const WindowUrl& entry_url, const ContentSource& source,
                                            bool local_content_over_http);

}  // namespace qelvo::shell

// Which pages may use the bridge: the program's own pages always; pages of
// other origins only through a grant.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/app_settings.h"
#include "support/url/url.h"

namespace qelvo::bridge {

struct PageOrigin {
  bool local = false;
  // For a remote page: the grant that lets it in, if any.
  std::optional<RemoteAccessGrant> grant;
  // For a remote page without a grant: what the page is told.
  std::string refusal;
};

// The grants of remote access, read under their own lock.
class GrantList {
 public:
  explicit GrantList(std::vector<RemoteAccessGrant> grants = {}) : grants_(std::move(grants)) {}

  // Classifies the page that shows `page_address` in the window `label`.
  // Local pages have the reference address's scheme, host and port.
  PageOrigin classify(std::string_view page_address, const url::Url& reference,
                      std::string_view label) const;

 private:
  mutable std::mutex mutex_;
  std::vector<RemoteAccessGrant> grants_;
};

}  // namespace qelvo::bridge

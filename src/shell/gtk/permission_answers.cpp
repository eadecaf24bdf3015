#include "shell/gtk/permission_answers.h"

namespace qelvo::shell::gtk {

std::optional<bool> PermissionAnswers::known(const std::string& origin, Purpose purpose) const {
  const bool both = purpose == Purpose::kCameraAndMicrophone;
  // Asking for both must not get a device past a Deny for one of them.
  if (has(denied_, origin, purpose) || (both && (has(denied_, origin, Purpose::kCamera) ||
                                                 has(denied_, origin, Purpose::kMicrophone)))) {
    return false;
  }
  if (has(allowed_, origin, purpose)) return true;
  // Allowed together covers either one alone.
  if ((purpose == Purpose::kCamera || purpose == Purpose::kMicrophone) &&
      has(allowed_, origin, Purpose::kCameraAndMicrophone)) {
    return true;
  }
  return std::nullopt;
}

void PermissionAnswers::record(const std::string& origin, Purpose purpose, bool allowed) {
  (allowed ? allowed_ : denied_).insert(Key{origin, purpose});
}

bool PermissionAnswers::may_name_devices(const std::string& origin) const {
  return has(allowed_, origin, Purpose::kCamera) || has(allowed_, origin, Purpose::kMicrophone) ||
         has(allowed_, origin, Purpose::kCameraAndMicrophone);
}

}  // namespace qelvo::shell::gtk

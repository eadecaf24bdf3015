/*
 * Joins the numbers with dots and puts back the '-' and '+' that parsing strips, each only before
 * a non-empty part.
 */
#include "support/semver/semver.h"

namespace qelvo {

std::string to_string(const SemVer& version) {
  std::string text = std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
                     std::to_string(version.patch);
  if (!version.pre_release.empty()) text += '-' + version.pre_release;
  if (!version.build.empty()) text += '+' + version.build;
  return text;
}

}  // namespace qelvo

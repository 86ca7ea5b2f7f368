// Whether a folder and the bundles in it may be loaded: code is taken only from places that
// nobody but their owner (this user or root) can change, and never through a symbolic link.
#pragma once

#include <string>

#include "bundle/Bundle.h"

namespace ihl {

bool IsTrustedFolder(const std::string& folder);
// The bundle must lie directly in the folder, and its folder, Info file and executable must all
// be trusted.
bool IsTrustedBundle(const platform::BundleInfo& bundle, const std::string& folder);

}  // namespace ihl

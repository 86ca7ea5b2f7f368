// Binds the function tables of the library linked into the test to the built codec and parse
// bundles, so that tests call the conversions directly rather than through a loaded copy.
#pragma once

namespace devtest {

// True when both bundles were found; they stay loaded for the process.
bool BindBuiltCodecAndParse();

}  // namespace devtest

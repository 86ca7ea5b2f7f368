/*
 * Loads the built codec and parse bundles and fills the linked library's slot tables with their
 * functions, looked up by name.
 */
#include "CodecBinding.h"

#include <string>

#include "DevBinding.h"
#include "bundle/Bundle.h"

namespace devtest {

namespace {

template <size_t N>
bool Fill(const char* name, const char* const (&names)[N], void* (&slots)[N])
{
    // Static, so the bundles outlive the call that loads them. Each N has its own pair, enough
    // even when both tables have the same size.
    static platform::Bundle bundles[2];
    static int used = 0;
    platform::Bundle& bundle = bundles[used++ % 2];
    if (platform::Bundle::OpenAtPath(std::string(DEVLIBA_PLUGINS_DIR) + "/" + name + ".bundle", bundle) != 0 ||
        bundle.Load() != 0)
        return false;
    for (size_t i = 0; i < N; ++i)
        slots[i] = bundle.GetFunction(names[i]);
    return true;
}

}  // namespace

bool BindBuiltCodecAndParse()
{
    // The static runs the loading once; later calls return the first result, failure included.
    static const bool bound = Fill("codecA", devlib::kCodecSlotNames, devlib::CodecTable().slot) &&
                              Fill("parselib", devlib::kParseSlotNames, devlib::ParseTable().slot);
    return bound;
}

}  // namespace devtest

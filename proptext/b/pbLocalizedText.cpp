/*
 * Looks a string id up in the bundle's table and copies the text into the caller's buffer, which
 * stays untouched when 96 is returned.
 */
#include "pbLocalizedText.h"

#include "ptLocalizedText.h"

namespace ptb {

namespace {

constexpr int32_t kBadArgument = 96;

}  // namespace

int32_t lookupLocalizedText(int32_t id, char* buffer, int32_t size)
{
    const pt::StringsMap* table = pt::bundleStrings(kBundleIdentifier);
    if (table == nullptr)
        return kBadArgument;
    const auto found = table->find(id);
    pt::fillBuffer(buffer, size, found != table->end() ? found->second : std::string(" "));
    return 0;
}

}  // namespace ptb

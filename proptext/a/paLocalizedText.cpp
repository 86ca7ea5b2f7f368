/*
 * Finds a text by id in this library's bundle strings and copies it to the caller's buffer.
 */
#include "paLocalizedText.h"

#include "ptLocalizedText.h"

namespace pta {

namespace {

constexpr int32_t kCannotConvert = 2;
constexpr int32_t kNoText = 80;

}  // namespace

int32_t lookupLocalizedText(int32_t id, char* buffer, int32_t size)
{
    const pt::StringsMap* table = pt::bundleStrings(kBundleIdentifier);
    if (table == nullptr)
        return kCannotConvert;
    const auto found = table->find(id);
    if (found == table->end())
        return kNoText;
    // Tested after the search, so an unknown id gives 80 even with a null or empty buffer.
    if (buffer == nullptr || size < 1)
        return kCannotConvert;
    pt::fillBuffer(buffer, size, found->second);
    return 0;
}

}  // namespace pta

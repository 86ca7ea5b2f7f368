// The eight RAW module bundles as the first-line develop library binds them: each bundle's
// name, its exports' family name and the name of its develop-information reader. A fuzz input's
// first byte names its module (its low three bits) and the develop made (the next two); the
// rest is the file.
#pragma once

#include <cstddef>

namespace rawfuzz {

struct BundleModule {
    const char* bundle;
    const char* family;
    const char* readInfo;
};

inline constexpr BundleModule kBundleModules[] = {
    {"rawmod140", "EC140", "qlGetVKFdevelopInfo"},     {"rawmod139", "EC139", "qlGetVKFdevelopInfo"},
    {"rawmod137", "EC137", "qlGetVKFdevelopInfo"},     {"rawmodP02", "110_111_112", "qlGetVKFdevelopInfo"},
    {"rawmodP03", "EC119_121", "qlGetVKFdevelopInfo"}, {"rawmodP04", "EC131_129", "qlGetVKFdevelopInfo"},
    {"rawmod223", "EC223", "qlGetVK2developInfo"},     {"rawmodP01", "EC404_301", nullptr},
};
inline constexpr size_t kBundleModuleCount = sizeof kBundleModules / sizeof kBundleModules[0];
static_assert(kBundleModuleCount == 8, "three bits name the module");

enum class BundleDevelop { None, Thumbnail, Scaled, FullSize };

struct BundleInput {
    size_t module;
    BundleDevelop develop;
};

inline BundleInput ReadBundleInput(unsigned char first)
{
    return {size_t(first & 7), BundleDevelop((first >> 3) & 3)};
}

// The first byte of an input of the module that develops as asked.
inline unsigned char BundleInputByte(size_t module, BundleDevelop develop)
{
    return static_cast<unsigned char>(module | size_t(develop) << 3);
}

}  // namespace rawfuzz

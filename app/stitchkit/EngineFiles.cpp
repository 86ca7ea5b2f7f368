#include "EngineFiles.h"

#include <cstdio>

#include "files/SiblingTempFile.h"
#include "image/BmpFormat.h"

namespace stitchkit {

bool WriteEngineBmp(const platform::RgbImage& image, const std::string& path)
{
    platform::SiblingTempFile temp(path);
    if (!temp.ok())
        return false;
    std::FILE* file = std::fopen(temp.path().c_str(), "wb");
    if (!file) {
        temp.discard();
        return false;
    }
    const bool written = platform::WriteBmp(image, file).ok();
    if (std::fclose(file) != 0 || !written) {
        temp.discard();
        return false;
    }
    return temp.commit();
}

}  // namespace stitchkit

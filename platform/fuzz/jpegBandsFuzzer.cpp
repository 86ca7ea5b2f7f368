// JPEG files through the banded decode that the stitching driver reads large photographs with:
// several bands decoded at once, each by a decoder of its own, into a sink that takes each row
// once, as the driver's does.
#include <atomic>
#include <cstdlib>
#include <vector>

#include "FuzzFile.h"
#include "image/ImageFile.h"
#include "image/JpegRowsInBands.h"

namespace {

// Room for the whole picture, each row counted as it is asked for.
class CountingSink : public platform::RowSink {
public:
    bool Start(int width, int height) override
    {
        m_width = width;
        m_rows.assign(size_t(width) * height * 3, 0);
        m_asked = std::vector<std::atomic<int>>(size_t(height));
        return true;
    }
    uint8_t* Row(int y) override
    {
        // A row asked for twice, or out of the picture, is the decode's fault.
        if (y < 0 || size_t(y) >= m_asked.size() || m_asked[size_t(y)].fetch_add(1) != 0)
            std::abort();
        return m_rows.data() + size_t(y) * m_width * 3;
    }

private:
    int m_width = 0;
    std::vector<uint8_t> m_rows;
    std::vector<std::atomic<int>> m_asked;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LimitDecoding();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzz::AsFile(data, size);
    for (int bands : {1, 4}) {
        CountingSink sink;
        platform::ImageFile facts;
        platform::ReadJpegRowsInBands(path, sink, facts, bands);
    }
    return 0;
}

/*
 * Samples an RGB picture down to the fixed thumbnail size and writes that to a stream row by row,
 * with a last progress report to the client.
 */
#include "qlP01Thumbnail.h"

#include <algorithm>
#include <cstring>

namespace p01 {

void VkfPlay_ScaleThumbnail(const uint8_t* source, uint16_t width, uint16_t height, uint8_t* thumbnail)
{
    if (width == 0 || height == 0) {
        std::memset(thumbnail, 0, kThumbnailBytes);
        return;
    }
    const float f = float(width) / 160.0f;
    for (uint32_t r = 0; r < kThumbnailHeight; ++r) {
        // The factor comes from the width alone, so a wide source runs out of rows: 1000 x 600
        // gives f = 6.25, and rows 96 to 119 all repeat source row 599.
        const uint32_t sr = std::min<uint32_t>(uint32_t(float(r) * f), height - 1u);
        for (uint32_t c = 0; c < kThumbnailWidth; ++c) {
            const uint32_t sc = std::min<uint32_t>(uint32_t(float(c) * f), width - 1u);
            std::memcpy(thumbnail + (r * kThumbnailWidth + c) * 3, source + (size_t(sr) * width + sc) * 3, 3);
        }
    }
}

int32_t VkfPlay_WriteThumbnail(qllStream* out, const qllStream* client, const uint8_t* thumbnail)
{
    if (!out->open || !out->write || !out->close)
        return 98;
    qllStatus status = 0;
    out->open(out->context, QLL_OPEN_WRITE, &status);
    if (status)
        return status;
    // Holds the first failing status, not a length; a non-zero value ends the loop and takes
    // precedence over the close's status.
    int32_t written = 0;
    for (uint32_t r = 0; r < kThumbnailHeight && !written; ++r) {
        // Set anew for each row because the write gets it by pointer and may change it.
        uint32_t length = uint32_t(kThumbnailWidth) * 3;
        qllStatus s = 0;
        out->write(out->context, thumbnail + r * length, &length, &s);
        written = s;
    }
    // The final report cannot stop a picture that is already written.
    if ((client->progressMode == 2 || client->progressMode == QLL_PROGRESS_EVERY_STEP) && client->progress) {
        qllStatus ignored = 0;
        client->progress(client->context, QLL_PROGRESS_DONE, &ignored);
    }
    qllStatus closed = 0;
    out->close(out->context, &closed);
    return written ? written : closed;
}

}  // namespace p01

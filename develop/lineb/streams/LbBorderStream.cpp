/*
 * Wraps a stream of 3-byte pixel rows so that a smaller picture comes out centred on a canvas of
 * one colour. One row buffer serves everything: it is filled with the colour at creation, opening
 * writes it out for the rows above, each write lays one picture row into its middle, and closing
 * refills it for the rows below. Callers therefore open, write one picture row per call, and
 * close.
 */
#include "LbBorderStream.h"

#include <algorithm>
#include <cstring>

#include "DevStage.h"
#include "DevStageHooks.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlibb {

namespace {

struct BorderContext {
    qllStream* wrapped;
    int32_t sourceHeight;
    int32_t canvasHeight;
    uint32_t leftOffset;
    int32_t rowsWritten;
    uint32_t rowLength;
    uint32_t sourceRowLength;
    uint8_t* row;
    uint8_t colour[3];
};

void Fill(BorderContext* c)
{
    for (uint32_t i = 0; i < c->rowLength; i += 3)
        std::memcpy(c->row + i, c->colour, 3);
}

void WriteRow(BorderContext* c, qllStatus* status)
{
    uint32_t n = c->rowLength;
    c->wrapped->write(c->wrapped->context, c->row, &n, status);
    // Border and picture rows count alike; Close works out from this how many rows are still
    // missing.
    ++c->rowsWritten;
}

void Open(void* context, uint16_t mode, qllStatus* status)
{
    auto* c = static_cast<BorderContext*>(context);
    devlib::ForwardOpen<BorderContext>(context, mode, status);
    // An odd remainder goes below: canvas height 101 and source height 98 give one row above and
    // two below.
    const int32_t above = (c->canvasHeight - c->sourceHeight) / 2;
    for (int32_t i = 0; i < above && *status == 0; ++i)
        WriteRow(c, status);
}

void Write(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    *status = 0;
    auto* c = static_cast<BorderContext*>(context);
    const uint32_t n = std::min(*length, c->sourceRowLength);
    // Just the middle is overwritten, so the pixels at either side keep the colour Fill laid down.
    std::memcpy(c->row + c->leftOffset, buffer, n);
    WriteRow(c, status);
}

// The rows still missing below are written before the target closes; their error comes back
// with the target left open.
void Close(void* context, qllStatus* status)
{
    *status = 0;
    auto* c = static_cast<BorderContext*>(context);
    if (c->rowsWritten < c->canvasHeight) {
        // The buffer still holds the last picture row, which would otherwise repeat down the lower
        // border.
        Fill(c);
        while (c->rowsWritten < c->canvasHeight) {
            WriteRow(c, status);
            if (*status != 0)
                return;
        }
    }
    devlib::ForwardClose<BorderContext>(context, status);
}

}  // namespace

qllStream* qlCreateBorderStream(qllStream* target, int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                                int32_t targetHeight, uint32_t colour)
{
    if (target == nullptr || target->write == nullptr || sourceWidth <= 0 || sourceHeight <= 0)
        return nullptr;
    const int64_t canvasWidth = std::max(targetWidth, sourceWidth);
    const int64_t rowLength = canvasWidth * 3;
    // The product is taken in 64 bits and cannot wrap; the widest canvas let through is
    // 715,827,882 pixels, or 2,147,483,646 bytes.
    if (rowLength > 0x7FFFFFFF)
        return nullptr;
    auto* c = static_cast<BorderContext*>(qlAllocMem(sizeof(BorderContext)));
    uint8_t* row = c != nullptr ? static_cast<uint8_t*>(qlAllocMem(uint32_t(rowLength))) : nullptr;
    qllStream* s = row != nullptr ? devlib::qlDevNewStageRecord(c, target) : nullptr;
    if (s == nullptr) {
        qlFreeMem(row);
        qlFreeMem(c);
        return nullptr;
    }
    c->wrapped = target;
    c->sourceHeight = sourceHeight;
    c->canvasHeight = std::max(targetHeight, sourceHeight);
    // Halved in whole pixels before the factor 3, so the colour bytes stay aligned: 5 spare pixels
    // give 2 x 3 = 6 bytes, where 15 / 2 would give 7.
    c->leftOffset = uint32_t((canvasWidth - sourceWidth) / 2 * 3);
    c->rowLength = uint32_t(rowLength);
    c->sourceRowLength = uint32_t(sourceWidth) * 3;
    c->row = row;
    // Lowest byte first: 0x112233 is laid down as 33 22 11.
    c->colour[0] = uint8_t(colour), c->colour[1] = uint8_t(colour >> 8), c->colour[2] = uint8_t(colour >> 16);
    Fill(c);
    ql::setStreamOps(s, {Open, Close, devlib::InertRead,
                         Write, devlib::InertSeek, devlib::InertTell}, devlib::ForwardProgress<BorderContext>);
    return s;
}

void qlDisposeBorderStream(qllStream* stream)
{
    if (stream != nullptr)
        devlib::DisposeWithRow<BorderContext>(stream);
}

}  // namespace devlibb

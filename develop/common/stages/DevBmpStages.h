// BMP files as the library's pixel rows (8-bit RGB triples, top-down rows of width x 3 bytes):
// the reader stage presents a BMP of 1, 4, 8, 16, 24 or 32 bits a pixel as such rows, the
// writer stage lays rows of 8- or 16-bit samples out as a 24-bit BMP, bottom-up or top-down.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

// The two headers every BMP starts with; files are little-endian.
constexpr uint32_t kBmpFileHeaderLength = 14;
constexpr uint32_t kBmpInfoHeaderLength = 40;
constexpr uint32_t kBmpHeaderLength = kBmpFileHeaderLength + kBmpInfoHeaderLength;

struct qlDevBmpHeader {
    uint32_t fileSize;
    uint32_t dataOffset;
    uint32_t infoSize;
    int32_t width;
    int32_t height;  // negative for top-down rows
    uint16_t planes;
    uint16_t bitsPerPixel;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMetre;
    int32_t yPixelsPerMetre;
    uint32_t coloursUsed;
    uint32_t coloursImportant;
};

// Parses the 54 bytes of the two headers; false when the signature is not "BM".
bool qlDevParseBmpHeader(const uint8_t bytes[kBmpHeaderLength], qlDevBmpHeader* header);
void qlDevFormatBmpHeader(const qlDevBmpHeader& header, uint8_t bytes[kBmpHeaderLength]);
// Stored rows are padded to whole 32-bit words; 0 when the row would not fit 32 bits.
uint32_t qlDevBmpStoredRowLength(uint32_t width, uint32_t bitsPerPixel);

qllStream* qlDevCreateBmpReaderStage(qllStream* source, qlBaseViewProperties* description, int32_t* status);
int32_t qlDevDisposeBmpReaderStage(qllStream* stage);
// Whether the stage was made by qlDevCreateBmpReaderStage, for owners that hold either kind.
bool qlDevIsBmpReaderStage(const qllStream* stage);

qllStream* qlDevCreateBmpWriterStage(qllStream* wrapped, const qlBaseViewProperties* description, uint16_t topDown,
                                     int32_t* status, uint16_t placement);
int32_t qlDevDisposeBmpWriterStage(qllStream* stage);

}  // namespace devlib

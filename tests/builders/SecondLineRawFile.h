// Camera files of the second line as the stand-in parse library reads them: the signature
// "QLB2RAW" and a zero byte, then chunks {16-bit tag, 32-bit length, data}, little-endian.
// Tags: 1 full-view record (80 bytes), 2 view record (48 bytes), 3 header properties (packed
// {16-bit id, 32-bit length, data} records), 4 option-area data, 5 a maker-note tag (16-bit tag
// number, then data), 6 embedded JPEG, 7 DCF thumbnail JPEG, 8 LCD image (32-bit width, 32-bit
// height, data), 9 developed-property block.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ByteWriter.h"

namespace qltest {

struct SecondLineRawFile {
    // The records as their bytes: 80 and 48.
    Bytes fullView = Bytes(80, 0);
    Bytes view = Bytes(48, 0);
    Bytes properties;  // packed records
    std::optional<Bytes> optionArea;
    std::vector<std::pair<uint16_t, Bytes>> makerNoteTags;
    std::optional<Bytes> embeddedJpeg;
    std::optional<Bytes> dcfThumbnail;
    std::optional<Bytes> lcdImage;  // with its width and height in front
    std::optional<Bytes> developedBlock;

    SecondLineRawFile& Property(uint16_t id, const Bytes& data);
    SecondLineRawFile& Property32(uint16_t id, uint32_t value);
    SecondLineRawFile& Property16s(uint16_t id, std::initializer_list<uint16_t> values);
    // Full-view kind (byte 32) and the image size of its second group (bytes 54 and 56).
    SecondLineRawFile& Image(uint8_t kind, uint16_t width, uint16_t height);
    SecondLineRawFile& Lcd(uint32_t width, uint32_t height, const Bytes& data);
    Bytes Build() const;
};

// A file of that camera model (header record 58) with a width x height image of kind 11.
SecondLineRawFile SecondLineCamera(uint32_t modelId, uint16_t width = 4000, uint16_t height = 3000);

}  // namespace qltest

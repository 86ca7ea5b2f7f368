// Writing pixels back as image files with their camera properties, rotating images, and
// encoding or decoding plain JPEG views.
#pragma once

#include <stdint.h>

#include "ihlImageObject.h"
#include "ihlParse.h"
#include "ihlRecordList.h"
#include "ihlStreamAccess.h"

namespace ihl {

int32_t Convert(ImageObject* object, qllStream* mainPixels, qllStream* thumbnailPixels, int32_t thumbnailWidth,
                int32_t thumbnailHeight, uint8_t outputKind, const uint8_t* properties, const uint16_t* leaveOut,
                qllStream* output);
int32_t RotateImage(qllStream* source, uint8_t kind, int16_t code, qllStream* destination);
int32_t EncodeView(qllStream* pixels, uint8_t outputKind, const int32_t* size, qllStream* output);
int32_t DecodeView(qllStream* jpeg, uint8_t kind, qlDevT_Dimension* dimension, qllStream* pixels);
int32_t EncodePlainJpeg(qllStream* pixels, int32_t width, int32_t height, int32_t quality, qllStream* jpeg);

// What a conversion starts from: the source image's parse records and property records, or
// empty records (the shooting record without values) without a source image.
// Record lists of a conversion hold at most this many records.
constexpr size_t kConversionListCapacity = 200;

struct ConversionSource {
    ParseRecords records;
    RecordList list{kConversionListCapacity};
    Line line = Line::First;
    PrivateStream streams[3];  // the property runs the list points into
};
int32_t ReadConversionSource(ImageObject* object, ConversionSource& source, ParseRules rules);

// The Exif TIFF writer of the line's develop library; kind 9 describes 16-bit pixels.
int32_t WriteExifTiff(Line line, uintptr_t raw, uint8_t kind, qllStream* mainPixels, qllStream* thumbnailPixels,
                      const ThumbnailSize& thumbnail, ParseRecords& records, RecordList& list, uint32_t flag,
                      qllStream* output);
// A plain JFIF file of the first line's develop library, sampled as the list's record 9 says.
int32_t WriteJfif(qllStream* mainPixels, const ParseRecords& records, const RecordList& list, qllStream* output);

bool IsTiffKind(uint8_t kind);
// The picture's date becomes now when it has none; the pixels handed over are 24-bit.
void PrepareConversionRecords(ParseRecords& records);

}  // namespace ihl

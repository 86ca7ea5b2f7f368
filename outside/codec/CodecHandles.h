// The handles of QLCode_Open: a reader that describes a file and hands out its rows, or a
// writer that takes rows and finishes a file into its stream when it is closed.
#pragma once

#include <cstdint>

#include "CodecFormats.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace qlcodec {

enum class OutputFormat { Jpeg, Tiff, BmpBottomUp, BmpTopDown };

// The file format a description's kind asks for.
OutputFormat FormatOfKind(uint8_t kind);
// The JPEG quality that gives roughly the compression factor (bits a pixel of the file).
int QualityOfFactor(float bitsPerPixel);

// Writes the view part (the first 48 bytes) of a description: callers of the reader pass records
// that may be no longer than that.
void DescribeInto(const ImageDescription& image, qlBaseViewProperties* record);

int32_t OpenReader(qllStream* stream, qlBaseViewProperties* record, uintptr_t* handle);
int32_t OpenWriter(qllStream* stream, const qlBaseFullViewProperties* description, uintptr_t* handle);
// A writer of an Exif-TIFF file of the given size that carries the tags; rows of 16-bit samples
// (native order) when bitsPerSample is 16, else of 8.
int32_t OpenTiffWriter(qllStream* stream, uint32_t width, uint32_t height, uint16_t xResolution,
                       uint16_t yResolution, const TiffTags& tags, uint8_t bitsPerSample, uintptr_t* handle);
int32_t TransferRows(uintptr_t handle, uint8_t* rows, uint32_t count);
int32_t CloseHandle(uintptr_t handle);

// The whole picture of a JPEG or TIFF file in a stream.
int32_t DecodeStream(qllStream* stream, RgbRows& rows);
// Encodes rows into the format and writes the file into the stream.
int32_t EncodeToStream(const RgbRows& rows, OutputFormat format, int quality, uint16_t xResolution,
                       uint16_t yResolution, qllStream* output, const TiffTags* tags = nullptr);

}  // namespace qlcodec

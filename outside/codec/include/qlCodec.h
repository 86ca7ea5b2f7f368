// The JPEG/Exif codec bundles of both camera lines (codecA and codecB, one code under two
// identifiers): open a JPEG or TIFF and describe it, decode its rows, and encode 24-bit RGB rows
// as a JPEG, TIFF or BMP. Descriptions are full-view records; handles are pointer-wide.
#pragma once

#include <stdint.h>

#include "qlPropertyRecords.h"
#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

// Statuses of the codec; a stream's own failure passes through unchanged.
enum {
    QLCODE_NO_MEMORY = 0x07000003,
    QLCODE_UNSUPPORTED = 0x07000007,
    QLCODE_DAMAGED = 0x07000020,
    QLCODE_TOO_LARGE = 0x07000021,
    QLCODE_WRITE_FAILED = 0x07000028,
    QLCODE_WRONG_HANDLE = 0x07000061,
    QLCODE_BAD_ARGUMENT = 0x07000060,
    QLCODE_NULL_POINTER = 0x07000062
};

// Open modes: read describes the image in the stream and decodes it row by row; write encodes
// the described pixels, row by row, into the stream.
enum { QLCODE_READ = 1, QLCODE_WRITE = 3 };

// The pixel kind EncodeViewEx takes: rows of 24-bit RGB.
enum { QLCODE_RGB24 = 4 };

int32_t QLCode_Open(qllStream* stream, uint16_t mode, qlBaseFullViewProperties* description, uint32_t unused1,
                    uint32_t unused2, uint32_t unused3, uintptr_t* handle);
// Reading: delivers the next rows; writing: takes them. Rows are width x 3 bytes, RGB, top first.
int32_t QLCode_TransferData(uintptr_t handle, uint8_t* rows, uint32_t count);
// Ends the handle; a writer finishes its file into the stream first.
int32_t QLCode_Close(uintptr_t handle);

int32_t QLCode_DecodeView(qllStream* image, qllStream* pixels, uint32_t unused1, uint32_t unused2,
                          uint32_t unused3);
// A JFIF JPEG whose quality follows the description's compression factor (byte 48, in bits a
// pixel of the compressed file).
int32_t QLCode_EncodeView(qllStream* pixels, const qlBaseFullViewProperties* description, qllStream* output);
// The description's kind picks the file: 2 or 5 JPEG, 3 or 8 TIFF, 13 BMP bottom-up, 14 BMP
// top-down; the pixels must be of the kind QLCODE_RGB24.
int32_t QLCode_EncodeViewEx(qllStream* pixels, const qlBaseFullViewProperties* description, qllStream* output,
                            const uint8_t* pixelKind);
// A JFIF JPEG at a quality of 1 to 100.
int32_t QLCode_EncodeView_with_Q(qllStream* pixels, const qlBaseFullViewProperties* description,
                                 qllStream* output, int32_t quality);

// As EncodeView; the option word is not used.
int32_t QLCode_EncodeView_WithJFIFOutput(qllStream* pixels, const qlBaseFullViewProperties* description,
                                         qllStream* output, uint32_t option);

// Turns a JPEG losslessly by angle code quarter turns clockwise (1, 2, 3; 0 keeps it). Option 2
// writes the whole turned file, option 0 the turned JPEG without its application segments.
int32_t QLCode_RotateJPEG(qllStream* source, qllStream* destination, int16_t angle, int16_t option);

// Exif-TIFF info objects: a 450-byte description, then the block of descriptive tags that the
// writer takes. Kinds 3 (8 bits a sample) and 9 (16 bits, rows of native 16-bit samples). An info
// object made from a file takes the size, resolution and tags of a TIFF, the size and
// resolution of a JPEG, and nothing of any other file (its caller sets the size words).
enum { QLCODE_INFO_BLOCK_OFFSET = 450 };
int32_t QLCode_CreateExifTiffInfoObject(uint16_t kind, qllStream* source, uintptr_t* info);
int32_t QLCode_FreeExifTiffInfoObject(uintptr_t info);
#ifndef QLCODEC_SECOND_LINE_FORMS
// The first line's forms; the second line's are in qlCodecB.h.
int32_t QLCode_CreateExifTiffInfoObjectFromFcmProps(uint16_t kind, const qlBaseFullViewProperties* description,
                                                    uintptr_t* info);
// The two words, the property list and the source description describe what the caller
// knows of the picture; this codec takes only the description's size, resolution and model.
int32_t QLCode_CreateExifTiffInfoObjectFromFcmPropsEx(uint16_t kind, const qlBaseFullViewProperties* description,
                                                      uintptr_t word1, uintptr_t word2, const void* list,
                                                      uint32_t listCount, uintptr_t* info, const void* source);
// The file takes the info object's size (words 2 and 3). word and rows (four 16-bit words: 1,
// width, height, bits) tell of a thumbnail the caller has; this codec writes none.
int32_t QLCode_ExifTiffWriterOpen(qllStream* output, uintptr_t word, uintptr_t info, const void* block,
                                  const void* rows, uintptr_t* writer);
#endif
// The thumbnail of the Exif-TIFF file's second directory as rows of width x 3 bytes, top first.
int32_t QLCode_GetExifTiffThumbnailRaw(qllStream* source, qllStream* pixels, int32_t* width, int32_t* height);

#ifdef __cplusplus
}
#endif

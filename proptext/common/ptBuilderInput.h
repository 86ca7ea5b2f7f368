// The arguments of HqvMakeImageProp2, the same in both libraries: the five parse records, four
// property streams, the caller's file information (three text pointers, two times, two file
// lengths, two words) and the record to fill.
#pragma once

#include <stdint.h>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace pt {

struct FileInfo {
    const char* text[3];
    int32_t time[2];  // seconds of the platform clock; 0 unknown, -1 the last hour of 2035
    uint32_t stillLength;
    uint32_t movieLength;
    uint32_t word7;  // only the low 16 bits are used
    uint32_t word8;
};

struct BuilderInput {
    const qlBasePictureProperties* picture;
    const qlBaseShootingProperties* shooting;
    const qlBaseViewProperties* view;
    const qlBaseFullViewProperties* fullView;
    const qlBaseMovieProperties* movie;
    qllStream* stream[4];  // arguments 6 to 9
    FileInfo file;
};

// The model name by the builders' order: the view record's when it is not empty, else the
// full-view record's, else the movie record's; copied into a field of capacity bytes.
void chooseModelName(const BuilderInput& in, char* field, uint32_t capacity);

// Whether a movie record describes one of the movie kinds (10 and 16).
bool isMovieKind(const qlBaseMovieProperties* movie);

// The image size: the full-view record's stored size, the movie's for movie kinds or without a
// full-view record, else 0 by 0.
void imageSizeOf(const BuilderInput& in, uint16_t* width, uint16_t* height);
// The file length of the movie for movie kinds, of the still image with a full-view record, else 0.
uint32_t fileSizeOf(const BuilderInput& in);
// Whether the file number comes from the file information's words rather than the picture record.
bool fileNumberFromWords(const BuilderInput& in);
// The picture record's owner name, or empty for the one model that stores a placeholder there.
void copyOwnerName(const BuilderInput& in, const char* modelName, char* field, uint32_t capacity);

// Whether the model name begins with the maker's word.
bool isMakerModel(const char* modelName);

// A rational in millimetres as whole millimetres and tenths, rounded to the tenth.
void splitTenths(uint32_t numerator, uint32_t denominator, uint16_t* whole, uint16_t* tenths);
// t = (n * 100 / d + 5) / 10 split into t / 10 and t % 10; false for a zero divisor.
bool splitFocal(uint32_t n, uint32_t d, uint16_t* whole, uint16_t* tenths);

// The first digits of the fraction remainder / d (scale 100 gives two, 1000 three), plus 1 when
// the digits after them (nextScale 10: one, 100: two) exceed 4; a carry to scale gives 0 and adds
// 1 to *whole.
int16_t fractionDigits(uint64_t remainder, uint64_t d, uint16_t* whole, uint64_t scale, uint64_t nextScale);

}  // namespace pt

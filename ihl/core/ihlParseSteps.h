// The steps of a parse: the order in which the two lines' parse libraries are tried, the header
// check for files neither recognises, and the search of movie files for their thumbnail.
#pragma once

#include <stdint.h>

#include "ihlParse.h"

namespace ihl {

// One try of the line order: the stream chosen and where the results go. Every record is set.
struct LineOrderCall {
    ImageObject& object;
    qllStream* stream;
    ParseTargets records;
    PropertyStreams streams;
    ParseRules rules = ParseRules::Standard;
};

// Tries the libraries in the order the remembered model id asks for, and once more on the main
// stream when the companion was not recognised.
int32_t RunLineOrder(LineOrderCall& call);

// Recognises a 24-bit BMP, a JPEG or a TIFF by its first bytes and caches its kind and size.
int32_t HeaderCheck(ImageObject& object, qllStream* stream);

// The thumbnail a movie file embeds in its maker atoms: start and length, both inside the file.
struct MovieThumbnail {
    uint32_t start;
    uint32_t length;
};
// 0 with the range, or non-zero when the file is no such movie.
int32_t FindMovieThumbnail(qllStream* main, MovieThumbnail* found);
// Makes the embedded thumbnail the object's companion; only for objects without one.
int32_t MovieSearch(ImageObject& object);

// The low 16 bits of a parse status that mean "file not recognised".
bool IsNotRecognised(int32_t status);

}  // namespace ihl

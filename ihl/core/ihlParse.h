// Parsing the file behind an image object: the driver that tries the two lines' parse libraries
// in turn, falls back to a header check, and fills the object's cache.
#pragma once

#include <stdint.h>

#include "ihlImageObject.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace ihl {

// The five records a parse fills; any of them may be null.
struct ParseTargets {
    qlBaseViewProperties* view = nullptr;
    qlBaseFullViewProperties* fullView = nullptr;
    qlBaseMovieProperties* movie = nullptr;
    qlBasePictureProperties* picture = nullptr;
    qlBaseShootingProperties* shooting = nullptr;
};

// The same records held by value, for the callers that parse into records of their own.
struct ParseRecords {
    qlBaseViewProperties view;
    qlBaseFullViewProperties fullView;
    qlBaseMovieProperties movie;
    qlBasePictureProperties picture;
    qlBaseShootingProperties shooting;

    ParseTargets Targets() { return {&view, &fullView, &movie, &picture, &shooting}; }
};

// Four property streams: three runs of property records and the thumbnail image.
struct PropertyStreams {
    qllStream* stream[4] = {nullptr, nullptr, nullptr, nullptr};
};

// 0: the client's own streams receive copies of private ones; 1: the caller's streams are used
// as they are (the library's own callers).
enum class ValueMode { Client = 0, Internal = 1 };

// The extended conversion parses by rules of its own: it keeps its own remembered model id and
// hands a file to the second line whenever its model id or model name is of that line.
enum class ParseRules { Standard, Conversion };

int32_t ParseDriver(ImageObject& object, ParseTargets records, const PropertyStreams& streams, ValueMode mode,
                    ParseRules rules = ParseRules::Standard);
// The export's road: the movie search, then the driver for the client.
int32_t ParseImage(ImageObject& object, ParseTargets records, const PropertyStreams& streams);
// What every call on an image runs first: a parse unless cached, and, when asked, the RAW
// object of a RAW image.
int32_t PrepareImage(ImageObject* object, bool makeRawObject);

// The model id of the image parsed last; it decides which line is tried first.
int32_t RememberedModelId(ParseRules rules = ParseRules::Standard);

// The records as a parse leaves them when it learned nothing: all zero, the picture's file
// number unknown, the shooting values in their no-value state.
void SetEmptyPicture(qlBasePictureProperties* picture);
void SetEmptyShooting(qlBaseShootingProperties* shooting);

}  // namespace ihl

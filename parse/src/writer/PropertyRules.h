// The write-back rules: which stored value each runtime property and each record field ends up
// in, with which conversion, for Exif files (Exif block and maker note) and for VKF heap files.
// The rules see the file only through qlWriteTargets, which answers with located values.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"
#include "writer/LocatedValue.h"
#include "writer/WriteLists.h"

class qlWriteTargets {
public:
    virtual ~qlWriteTargets() = default;
    virtual bool isHeap() const = 0;
    // What maker-note tag `tag` holds: in an Exif file that tag of the maker note, in a heap file
    // the record with the same layout (null when there is none or it is not stored).
    virtual qlLocatedValue* maker(uint16_t tag) = 0;
    virtual qlLocatedValue* exif(qlwrite::ExifEntry) { return nullptr; }
    virtual qlLocatedValue* heap(qlwrite::HeapEntry) { return nullptr; }
    // Exif files: the maker note's model id (tag 16) and the first value of its tag 180, when read.
    bool hasModelId = false;
    uint32_t modelId = 0;
    bool hasTag180 = false;
    uint16_t tag180 = 0;
};

struct qlJpegFrameSize {
    bool found = false;
    uint16_t width = 0;
    uint16_t height = 0;
};

struct qlWriteInputs {
    const qlBaseFullViewProperties* fullView = nullptr;
    const qlBaseMovieProperties* movie = nullptr;
    const qlBasePictureProperties* picture = nullptr;
    const qlBaseShootingProperties* shooting = nullptr;
    const qlRuntimeTypeProperty* const* properties = nullptr;  // null-terminated
    qlJpegFrameSize frame;
};

// The runtime properties of the list, then the records, by the rules of the file's family.
void qlApplyWriteRules(qlWriteTargets& targets, const qlWriteInputs& in);

// Local time minus UTC now, in seconds, through mktime as the cameras' tools compute it.
int32_t qlLocalOffsetNow();
// "%Y:%m:%d %H:%M:%S" of gmtime(t), 19 characters and the terminator.
void qlFormatExifDate(int64_t t, char (&text)[20]);

// The request walk shared by every Exif and TIFF reader: one list of requests (read a tag,
// locate a tag, go to the next IFD, enter and leave a sub-IFD) runs over IFDs that live in a
// "space" — an Exif block in memory or a TIFF file behind a stream. Spaces differ in how they
// reach IFDs and what reading or locating a value delivers; the navigation is the same for all.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"
#include "stream/BufReader.h"
#include "stream/Status.h"

struct qlIfdView {
    const uint8_t* entries = nullptr;
    uint16_t count = 0;
    const uint8_t* next = nullptr;  // the 4-byte next-IFD offset, when the data holds it
    uint32_t offset = 0;            // from the TIFF header
    uint8_t* block = nullptr;       // owned copy, for spaces that read IFDs from a stream
};

class qlExifSpace {
public:
    virtual ~qlExifSpace() = default;

    // kNotFound when no IFD can be had at that offset; any other nonzero status ends the walk.
    virtual qlInternalStatus openIfd(uint32_t offset, qlIfdView* ifd) = 0;
    virtual void closeIfd(qlIfdView* ifd);
    // Kind 1 and kind 2 requests on an entry of the current IFD (entry index i).
    virtual void readValue(qlExifPropRequest* request, const uint8_t* entry, const qlIfdView& ifd, uint16_t i) = 0;
    virtual void locateEntry(qlExifPropRequest* request, const uint8_t* entry) = 0;
    // Bytes at an offset from the TIFF header; false when they are not all there.
    virtual bool readBytes(uint32_t offset, void* destination, uint32_t length) = 0;
    // Whether a sub-IFD pointer may be followed at all (some forms refuse offset 0).
    virtual bool mayEnter(uint32_t) const { return true; }

    uint8_t order = 0;
    int64_t shift = 0;  // maker notes that were moved: stored offsets minus the shift
};

// Runs the list from the IFD at `offset`; kNotFound from the space there is returned as is.
qlInternalStatus qlWalkExifRequests(qlExifSpace& space, uint32_t offset, qlExifPropRequest* list);
// Runs the list from an IFD the caller already holds.
qlInternalStatus qlWalkExifRequestsFrom(qlExifSpace& space, qlIfdView ifd, qlExifPropRequest* list);

// The maker-note footer: when the 8 bytes ending the maker note (offset M, length L) are a TIFF
// header naming an original offset F, and the note's tag 0x0019 is 1 in that byte order, the
// note's values are read in the footer's byte order at (stored offset) - (F - M).
struct qlMakerNoteFooter {
    bool applies = false;
    uint8_t order = 0;
    int64_t shift = 0;
};
qlInternalStatus qlCheckMakerNoteFooter(qlExifSpace& space, uint32_t makerNoteOffset, uint32_t makerNoteLength,
                                        qlMakerNoteFooter* footer);

// Size in bytes of the values of an entry of a type the readers take, 0 for other types.
uint64_t qlExifValueSize(uint16_t type, uint32_t count);

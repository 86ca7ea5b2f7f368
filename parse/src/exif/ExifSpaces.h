// The spaces the Exif request walk runs in: an Exif block in memory and a TIFF file read through
// a buffered reader, each in a reading and a locating form.
#pragma once

#include "exif/ExifWalk.h"

class qlMemoryExifSpace : public qlExifSpace {
public:
    qlMemoryExifSpace(const uint8_t* tiff, uint32_t length) : tiff_(tiff), length_(length) {}
    qlInternalStatus openIfd(uint32_t offset, qlIfdView* ifd) override;
    void closeIfd(qlIfdView*) override {}
    void locateEntry(qlExifPropRequest* request, const uint8_t* entry) override;
    bool readBytes(uint32_t offset, void* destination, uint32_t length) override;

protected:
    // Out-of-line values must lie inside the block; one that ends at its last byte is inside.
    const uint8_t* valueAt(const uint8_t* entry, uint64_t size) const;

    const uint8_t* tiff_;
    uint32_t length_;
};

class qlMemoryReadSpace : public qlMemoryExifSpace {
public:
    using qlMemoryExifSpace::qlMemoryExifSpace;
    void readValue(qlExifPropRequest* request, const uint8_t* entry, const qlIfdView& ifd, uint16_t i) override;
};

class qlMemoryLocateSpace : public qlMemoryExifSpace {
public:
    using qlMemoryExifSpace::qlMemoryExifSpace;
    void readValue(qlExifPropRequest* request, const uint8_t* entry, const qlIfdView& ifd, uint16_t i) override;
};

class qlStreamExifSpace : public qlExifSpace {
public:
    qlStreamExifSpace(qlBufReader* reader, uint32_t tiffPosition) : reader_(reader), base_(tiffPosition) {}
    qlInternalStatus openIfd(uint32_t offset, qlIfdView* ifd) override;
    bool readBytes(uint32_t offset, void* destination, uint32_t length) override;

protected:
    bool readAt(uint64_t position, void* destination, uint32_t length);

    qlBufReader* reader_;
    uint32_t base_;
    bool refuseEmptyIfd_ = false;
};

class qlStreamReadSpace : public qlStreamExifSpace {
public:
    using qlStreamExifSpace::qlStreamExifSpace;
    void readValue(qlExifPropRequest* request, const uint8_t* entry, const qlIfdView& ifd, uint16_t i) override;
    void locateEntry(qlExifPropRequest* request, const uint8_t* entry) override;
};

class qlStreamLocateSpace : public qlStreamExifSpace {
public:
    qlStreamLocateSpace(qlBufReader* reader, uint32_t tiffPosition) : qlStreamExifSpace(reader, tiffPosition)
    {
        refuseEmptyIfd_ = true;
    }
    void readValue(qlExifPropRequest* request, const uint8_t* entry, const qlIfdView& ifd, uint16_t i) override;
    void locateEntry(qlExifPropRequest* request, const uint8_t* entry) override;
    bool mayEnter(uint32_t value) const override { return value != 0; }
};

// Kind 1 delivery shared by the reading forms: `elements` units of `unit` bytes in file order.
void qlDeliverExifValue(qlExifPropRequest* request, uint16_t entryType, const uint8_t* value, uint32_t unit,
                        uint32_t elements, uint8_t order);

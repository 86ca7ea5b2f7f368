// The runtime properties of one parse of a client's file, gathered from the parse's three property
// streams into one run that can be changed in place, extended and cut into a pointer list.
#pragma once

#include <cstdint>
#include <vector>

#include "qlParseRecords.h"

class qlPropertyRun {
public:
    static constexpr size_t kMaxRecords = 1024;

    // Parses the file into the records below and the three streams; the exported status.
    int32_t parse(qllStream* file);
    // The Exif block of the records and the run, as writers of converted files take it.
    int32_t buildExif(qlExifPropBuffer* out);

    // The record with that id and exactly that data length, or null; it points into the run.
    uint8_t* find(uint16_t id, uint32_t length);
    // Overwrites the record of that id and length, or appends one.
    void put(uint16_t id, const void* data, uint32_t length);

    // A null-terminated list of at most kMaxRecords records, valid until the run changes.
    qlRuntimeTypeProperty** list();

    qlBaseFullViewProperties fullView{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};

private:
    std::vector<uint8_t> run_;
    std::vector<qlRuntimeTypeProperty*> list_;
};

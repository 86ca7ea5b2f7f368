// RAW objects of the EC223 module for tests and fuzz targets, created through the framework with
// the module's reader over the parse library linked into the program (no bundle to find).
#pragma once

#include <cstdint>

#include "ByteWriter.h"
#include "module/qlRawModule.h"
#include "module/qlcRawInfo.h"

namespace rawtest {

int32_t readEc223InfoWithLinkedParse(qllStream* file, const qlDevelopInfoLayout& layout, void* record);

// A RAW object made of a file's bytes, disposed of with it; status is what the create call
// answered.
struct Ec223Object {
    explicit Ec223Object(qltest::Bytes file);
    ~Ec223Object();
    Ec223Object(const Ec223Object&) = delete;
    Ec223Object& operator=(const Ec223Object&) = delete;

    qltest::Bytes bytes;
    qllStream* stream;
    qlcRawInfo* raw = nullptr;
    int32_t status;
};

}  // namespace rawtest

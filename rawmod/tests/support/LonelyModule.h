// A module bundle copied into a plug-ins folder of its own, without the parse library that it
// finds beside it in the application's folder, so that it can read no file: what its create
// answers then.
#pragma once

#include <cstdint>
#include <string>

#include "ByteWriter.h"

namespace rawtest {

struct LonelyCreation {
    bool bound = false;        // the copy opened and has the module's six exports
    int32_t status = -1;       // its create's answer for the file
    bool objectLeft = false;   // a RAW object came back all the same
};

// bundle: the bundle's name ("rawmodP03"); family: its exports' family name ("EC119_121").
LonelyCreation CreateWithoutParseLibrary(const std::string& bundle, const std::string& family,
                                         const qltest::Bytes& file);

}  // namespace rawtest

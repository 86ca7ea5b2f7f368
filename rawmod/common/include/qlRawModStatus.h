// Status codes of the RAW module framework beside the system's common ones.
#pragma once

enum {
    QL_RAW_CANNOT_GROW = 1,        // a growing memory stream could not enlarge its buffer
    QL_RAW_CORRUPT = 2,            // corrupt coded sensor data
    QL_RAW_NO_MEMORY = 3,
    QL_RAW_UNSUPPORTED = 7,        // codec, sensor record, parameter table, or an eleventh input
    QL_RAW_NOT_STARTED = 8,        // a stage pulled before it was started
    QL_RAW_PLANE_REFUSED = 32,     // the plane stream refused to open
    QL_RAW_FIXED_VALUE_DIFFERS = 45,
    QL_RAW_BAD_SETTING = 96,       // a null object, or a setting outside the values a stage knows
    QL_RAW_MISSING = 98            // a required input, stream operation or library is missing
};

// Decoding the compressed sensor data of a VKF file into a plane of 16-bit samples: the two low
// bits of every sample stand apart in front of the coded data; the rest is Huffman coded in
// blocks of 64 differences with byte stuffing.
#pragma once

#include <stdint.h>

#include "info/qlDevelopInfo.h"
#include "qllStream.h"

enum {
    QL_VKF_HEADER_BYTES = 26,
    QL_VKF_CHUNK_BYTES = 0xA0000,
    QL_VKF_SLAB_BYTES = 0x50000
};

// How a family of cameras stores its samples around the shared coding.
struct qlVkfSampleForm {
    // The two low bits of every sample stand apart in front of the coded data (14-bit samples);
    // without them the coded values are the samples themselves and the coded data starts at the
    // header's end.
    bool lowBitArea = true;
    // Progress after every slab written but the last; without it the decode reports none.
    bool reportsProgress = true;
    // The coded data ends with the heap's sensor-data record (qlVkfSensorRecord.h): data that
    // the frame's blocks do not reach the end of is corrupt, while whatever the record holds
    // behind the last block is the camera's padding, however long, and is never read.
    bool boundedByRecord = false;
};

// Decodes the sensor data of source into plane (opened for writing from its start). progress
// may be null; only its progress operation is used. 0, or the status of the failure: 98 for a
// stream without the operations needed, 32 when the plane refuses to open, 3 without memory, 2
// for corrupt or missing coded data, else the status a stream or the progress reported.
int32_t qlVkfDecode(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress);
// The same for the samples of another form.
int32_t qlVkfDecodeForm(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress,
                        const qlVkfSampleForm& form);

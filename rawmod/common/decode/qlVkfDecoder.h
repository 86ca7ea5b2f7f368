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

// Decodes the sensor data of source into plane (opened for writing from its start). progress
// may be null; only its progress operation is used. 0, or the status of the failure: 98 for a
// stream without the operations needed, 32 when the plane refuses to open, 3 without memory, 2
// for corrupt or missing coded data, else the status a stream or the progress reported.
int32_t qlVkfDecode(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress);

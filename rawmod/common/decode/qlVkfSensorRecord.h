// Where the coded sensor data of a VKF file ends: the heap's first record holds it, and the
// heap's directory (its offset in the file's last four bytes) tells that record's length. A
// decoder that knows it refuses data cut short inside the record and data that runs on past the
// frame's blocks, instead of reading the records behind it as coded data.
#pragma once

#include <stdint.h>

#include "qllStream.h"

// The length of the sensor-data record of an open VKF file (read and seek used; the position
// afterwards is undefined): 0, 2 when the heap or its directory cannot hold such a record, or a
// stream's status.
int32_t qlVkfSensorRecordBytes(qllStream* source, uint32_t* bytes);

// How much memory one decoded picture may take. A small file can declare a picture of
// gigabytes; readers ask here, before allocating, whether its pixels fit what this
// machine can spare, and refuse it with a message naming both sizes when they do not.
#pragma once

#include <cstdint>
#include <string>

#include "image/ImageStatus.h"

namespace platform {

// A quarter of what the machine can give this process (photos are read several at a
// time): the smaller of the memory the system
// reports available (physical memory when it reports nothing) and the process's
// address-space and data limits, as they are at the time of asking.
uint64_t MachineDecodeLimit();

// The limit in force: the machine's, unless one was set. 0 goes back to the machine's.
uint64_t DecodeLimit();
void SetDecodeLimit(uint64_t bytes);

// Ok, or NoMemory naming the picture's size and the limit, for `bytesPerPixel` bytes of
// every pixel of a width x height picture and `extraBytes` of work buffers besides.
ImageStatus CheckDecodedSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel = 3,
                             uint64_t extraBytes = 0);

// "3.2 GB", "640 MB", "12 KB": sizes in people's units, one decimal above 1 GB.
std::string ByteSizeText(uint64_t bytes);

}  // namespace platform

/*
 * Wraps coded data in a VKF file image as record 0x2005, behind the 514-byte gap that infoOf
 * gives.
 */
#include "P02DecodeInput.h"

#include "VkfHeapWriter.h"

namespace p02fuzz {

qltest::Bytes fileOf(const uint8_t* coded, size_t size)
{
    qltest::Bytes record(514, 0);
    record.insert(record.end(), coded, coded + size);
    qltest::VkfHeapWriter root;
    root.bytes(0x2005, record);
    return qltest::vkfHeapImage(root, "KMDR");
}

}  // namespace p02fuzz

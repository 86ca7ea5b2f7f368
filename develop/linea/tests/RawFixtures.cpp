/*
 * Builds a heap RAW file in memory from a set of facts, from the inside out. The camera and
 * settings heaps are filled first, then nested in the properties heap, which goes into the root
 * beside two freshly encoded JPEGs.
 */
#include "RawFixtures.h"

#include "JpegWriter.h"
#include "VkfHeapWriter.h"

namespace devtest {

using qltest::Bytes;
using qltest::VkfHeapWriter;

Bytes HeapRawFile(const RawFileFacts& facts)
{
    const qltest::Endian order = qltest::Endian::Little;
    Bytes names;
    // Both texts share one record, each closed by a zero byte.
    for (const std::string& s : {std::string("ORVAN"), facts.model}) {
        names.insert(names.end(), s.begin(), s.end());
        names.push_back(0);
    }
    VkfHeapWriter camera(order);
    camera.text(0x0810, "Owner Name").bytes(0x080A, names);
    VkfHeapWriter settings(order);
    // The id that decides which module a file is routed to.
    settings.u32s(0x1834, {facts.modelId});
    if (facts.previewWidth != 0)
        settings.u16s(0x10B5, {0, 0, 0, facts.previewWidth, facts.previewHeight});
    VkfHeapWriter properties(order);
    properties.u32s(0x1803, {facts.formatWord, qltest::floatBits(facts.bitsPerPixel)})
        .u32s(0x1810, {facts.width, facts.height, qltest::floatBits(1.0f), 90, facts.componentDepth, 24, 1})
        .u32s(0x180E, {1625402096, 3600, 0})
        .subHeap(0x2807, camera)
        .subHeap(0x300B, settings);
    VkfHeapWriter root(order);
    root.bytes(0x2007, qltest::encodeJpeg(facts.previewJpegWidth, facts.previewJpegHeight, 3, true))
        .bytes(0x2008, qltest::encodeJpeg(facts.thumbnailJpegWidth, facts.thumbnailJpegHeight, 3, true))
        .subHeap(0x300A, properties);
    return qltest::vkfHeapImage(root, "KMDR");
}

}  // namespace devtest

// The library with the outside XMP component installed in the program's application folder, as
// the desktop program has it, over the real develop library and doubles of the parse and
// property-string libraries.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ByteWriter.h"
#include "CameraFiles.h"
#include "JpegWriter.h"
#include "LibraryTest.h"

namespace ihltest {

using qltest::Bytes;

// A client's XMP rating record {id, length 8, rating, padding}, laid out without gaps and
// aligned as the library's records are, so that it can be passed as one.
struct __attribute__((packed, aligned(alignof(qlRuntimeTypeProperty)))) RatingRecord {
    uint16_t id = IHL_PROP_XMP_RATING;
    uint32_t length = 8;
    float rating = 0;
    uint32_t pad = 0;

    qlRuntimeTypeProperty* property() { return reinterpret_cast<qlRuntimeTypeProperty*>(this); }
};

inline std::vector<std::string> componentBundles()
{
    return {"orvanIHL", "codecA", "dbl_parselib", "devlibA", "dbl_proptextA"};
}

class Component : public LibraryTest {
protected:
    Component() : LibraryTest(componentBundles()) {}

    void answerAs(uint8_t kind, uint16_t width = 64, uint16_t height = 48)
    {
        ParseAnswer::Camera(kind, width, height, "Orvan Lumo 310").ScriptInto(parse);
    }
    uintptr_t openFile(const std::string& path)
    {
        const FSRef ref = FileRef(path);
        uintptr_t handle = 0;
        EXPECT_EQ(ihl->CreateImageObjectFromFile(&ref, nullptr, &handle), 0);
        handles.push_back(handle);
        return handle;
    }
};

// A JPEG with an Exif block, the packet (when given) in an XMP segment, a frame and a scan.
inline Bytes ratedJpeg(const std::string& packet)
{
    qltest::JpegWriter w;
    w.soi().exif(qltest::minimalExifBlock());
    if (!packet.empty())
        w.xmp(packet);
    w.frame(64, 48).scan().eoi();
    return w.bytes();
}

inline std::string foreignPacket(const std::string& rating)
{
    return "<?xpacket begin='' id='x'?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"" +
           rating + "\"/></rdf:RDF></x:xmpmeta>" + std::string(200, ' ') + "<?xpacket end='w'?>";
}

inline Bytes readFile(const std::string& path)
{
    return qltest::readFileBytes(path);
}

// What Debian's exiftool reads as the file's XMP rating.
inline std::string exiftoolRating(const std::string& path)
{
    const std::string command = "exiftool -s3 -XMP-xmp:Rating '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "(no exiftool)";
    char line[64] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    std::string text = got ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The payload of the first XMP segment, after its namespace identifier.
inline Bytes xmpPayload(const Bytes& jpeg)
{
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == 0xE1 && length > 31 &&
            std::equal(qltest::kXmpNamespace.begin(), qltest::kXmpNamespace.end(), jpeg.begin() + at + 4))
            return Bytes(jpeg.begin() + at + 4 + 29, jpeg.begin() + at + 2 + length);
        at += 2 + length;
    }
    return {};
}

}  // namespace ihltest

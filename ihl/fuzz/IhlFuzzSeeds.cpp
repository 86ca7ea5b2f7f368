// Writes the fuzzer's seeds into the folder given, from the test fixture kit: JPEG files (JFIF,
// Exif with a thumbnail, XMP first, a maker note, the metadata segments, a real coded picture
// with its Exif block), TIFF files (Exif and TIFF-based RAW), a heap file and a VKF RAW file of a
// small sensor.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ByteWriter.h"
#include "CameraFiles.h"
#include "JpegWriter.h"
#include "SmallVkf.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ihl_fuzz_seeds FOLDER\n");
        return 2;
    }
    using qltest::Endian;
    const std::vector<std::pair<const char*, qltest::Bytes>> seeds = {
        {"jfif-exif.jpg", qltest::jfifExifJpeg()},
        {"jfif-exif-motorola.jpg", qltest::jfifExifJpeg(Endian::Big)},
        {"xmp-first.jpg", qltest::xmpFirstJpeg()},
        {"heap.jpg", qltest::jfifHeapJpeg()},
        {"maker-note.jpg", qltest::makerNoteJpeg()},
        {"payload.jpg", qltest::payloadJpeg()},
        {"coded-exif.jpg", qltest::insertAfterSoi(qltest::encodeJpeg(48, 32, 3, false),
                                                  qltest::JpegWriter().exif(qltest::minimalExifBlock()).bytes())},
        {"coded-grey.jpg", qltest::encodeJpeg(40, 24, 1)},
        {"exif.tif", qltest::exifTiff()},
        {"exif-motorola.tif", qltest::exifTiff(Endian::Big)},
        {"raw.tif", qltest::tiffRawFile()},
        {"kmdr.heap", qltest::minimalKmdrFile()},
        {"sensor96x40.vkf", ihlfuzz::SmallVkf()},
    };
    for (const auto& [name, bytes] : seeds)
        if (!qltest::WriteBytesFile(std::string(argv[1]) + "/" + name, bytes))
            return 1;
    return 0;
}

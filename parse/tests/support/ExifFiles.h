// Exif JPEGs and TIFFs put together from an IFD0, for tests of the extraction and its runtime
// properties.
#pragma once

#include "JpegWriter.h"
#include "TiffWriter.h"
#include "support/ParseRun.h"

namespace qltest {

struct JpegShape {
    uint16_t width = 640;
    uint16_t height = 480;
    bool frame = true;
    Endian order = Endian::Little;
};

inline Bytes exifJpegOf(const TiffIfd& ifd0, JpegShape shape = {})
{
    JpegWriter j;
    j.soi().exif(exifBlock(ifd0, {.order = shape.order}));
    if (shape.frame)
        j.frame(shape.width, shape.height);
    return j.scan().eoi().bytes();
}

// A SHORT array that states its own length in element 0.
inline std::vector<uint16_t> selfSized(size_t bytes, uint16_t fill = 0)
{
    std::vector<uint16_t> v(bytes / 2, fill);
    v[0] = static_cast<uint16_t>(bytes);
    return v;
}

// IFD0 of the maker's camera with a maker note.
inline TiffIfd makerIfd0(const char* model, const TiffIfd& note, const TiffIfd& exifExtra = TiffIfd())
{
    TiffIfd exif = exifExtra;
    exif.shorts(40962, {640}).shorts(40963, {480}).makerNote(note);
    TiffIfd ifd0;
    ifd0.ascii(271, "ORVAN").ascii(272, model).subIfd(34665, exif).ascii(305, "firmware 1.0");
    return ifd0;
}

inline ParseRun& parseBytes(const Bytes& bytes, ParseRun& run)
{
    MemoryFile file(bytes);
    parseFile(file, run, static_cast<uint32_t>(bytes.size()));
    return run;
}

}  // namespace qltest

/*
 * Turns a Vk2FileContent into the bytes of a VK2 file. Each IFD is filled through Directory, which
 * drops the omitted tags, and is complete before it is handed on: the maker note to the Exif IFD,
 * IFD3 to IFD2, IFD2 to IFD1, and the Exif IFD and IFD1 to IFD0. buildTiff then lays out all that
 * IFD0 reaches, and the VK2 mark is patched into the finished bytes.
 */
#include "Vk2File.h"

#include "TiffWriter.h"

namespace qltest {

namespace {

// Adds entries unless their tag is to be left out.
struct Directory {
    TiffIfd ifd;
    // Refers to the content's own set, so a Directory must not outlive the Vk2FileContent it was
    // made from.
    const std::set<uint16_t>& omit;

    // One set serves every directory: omitting 0x0103 removes it from IFD1, IFD2 and IFD3
    // together.
    bool keeps(uint16_t tag) const { return !omit.count(tag); }
    Directory& shorts(uint16_t tag, const std::vector<uint16_t>& v)
    {
        if (keeps(tag))
            ifd.shorts(tag, v);
        return *this;
    }
    Directory& longs(uint16_t tag, const std::vector<uint32_t>& v)
    {
        if (keeps(tag))
            ifd.longs(tag, v);
        return *this;
    }
    Directory& bytes(uint16_t tag, const Bytes& v)
    {
        if (keeps(tag))
            ifd.byteValues(tag, v);
        return *this;
    }
    Directory& strip(const Bytes& data)
    {
        // Tag 273 decides for the pair: omitting it drops the length tag 279 and the data too.
        if (keeps(273))
            ifd.dataBlock(273, 279, data);
        return *this;
    }
};

}  // namespace

Bytes vk2File(const Vk2FileContent& c)
{
    Directory note{{}, c.omit};
    note.shorts(0x0001, c.cameraSettings)
        .shorts(0x0004, c.shotInfo)
        .longs(0x0010, {c.modelId})
        .shorts(0x001D, c.block1D)
        .shorts(0x0027, c.block27)
        .bytes(0x0029, c.wbData)
        .bytes(0x002A, c.tuningA)
        .bytes(0x002B, c.tuningB)
        .bytes(0x002C, c.tuningC)
        .shorts(0x00E0, c.sensorLayout);

    Directory exif{{}, c.omit};
    exif.shorts(0x8827, {c.isoSpeed});
    if (!c.dateTimeOriginal.empty() && exif.keeps(0x9003))
        exif.ifd.ascii(0x9003, c.dateTimeOriginal);
    // The aperture decides for both values: while it is 0, no shutter speed is written either. The
    // denominator 1 stores whole APEX steps, 5 as 5/1.
    if (c.apertureApex != 0) {
        if (exif.keeps(0x9201))
            exif.ifd.srational(0x9201, c.shutterApex, 1);
        if (exif.keeps(0x9202))
            exif.ifd.rational(0x9202, c.apertureApex, 1);
    }
    if (exif.keeps(0x927C))
        exif.ifd.makerNote(note.ifd);
    if (c.pixelWidth != 0)
        exif.shorts(0xA002, {c.pixelWidth}).shorts(0xA003, {c.pixelHeight});

    Directory ifd3{{}, c.omit};
    ifd3.shorts(0x0103, {c.rawCompression}).strip(c.rawStrip).longs(0xC5D6, {c.tagC5D6}).longs(0xC5E0, {c.tagC5E0});
    ifd3.shorts(0xC640, {c.slices[0], c.slices[1], c.slices[2]});

    Directory ifd2{{}, c.omit};
    ifd2.shorts(0x0100, {c.imageWidth})
        .shorts(0x0101, {c.imageHeight})
        .shorts(0x0102, {16, 16, 16})
        .shorts(0x0103, {1})
        .strip(c.image)
        .shorts(0x0115, {3})
        .shorts(0x0116, {c.imageHeight})
        .longs(0xC5D9, {c.tagC5D9});
    ifd2.ifd.next(ifd3.ifd);

    // A thumbnail of 160 x 120 pixels whose data the module never reads.
    Directory ifd1{{}, c.omit};
    ifd1.shorts(0x0100, {160}).shorts(0x0101, {120}).shorts(0x0103, {6});
    if (!c.thumbnailJpeg.empty() && ifd1.keeps(0x0201))
        ifd1.ifd.dataBlock(0x0201, 0x0202, c.thumbnailJpeg);
    ifd1.ifd.next(ifd2.ifd);

    Directory ifd0{{}, c.omit};
    if (!c.previewJpeg.empty())
        ifd0.shorts(0x0100, {c.previewWidth}).shorts(0x0101, {c.previewHeight});
    for (const auto& [tag, text] : {std::pair<uint16_t, const std::string&>{0x010F, c.make}, {0x0110, c.model}})
        if (!text.empty() && ifd0.keeps(tag))
            ifd0.ifd.ascii(tag, text);
    if (!c.previewJpeg.empty())
        ifd0.strip(c.previewJpeg);
    ifd0.shorts(0x0112, {c.orientation});
    if (ifd0.keeps(0x8769))
        ifd0.ifd.subIfd(0x8769, exif.ifd);
    ifd0.ifd.next(ifd1.ifd);

    // IFD0 at 16 leaves 8 bytes free after the 8-byte TIFF header, and the mark fills the first
    // four. Set as single bytes, it is the same in either byte order.
    Bytes file = buildTiff(ifd0.ifd, {.order = c.order, .ifd0Offset = 16});
    file[8] = 'V';
    file[9] = 'K';
    file[10] = 2;
    file[11] = 0;
    return file;
}

}  // namespace qltest

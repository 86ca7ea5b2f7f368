/*
 * Composes sample files from the inside out: directories and heaps are built first, turned into
 * bytes, then embedded in a JPEG, TIFF or heap container. The Exif and image-properties builders
 * are shared by several files and draw on the same constants, so changing one of them or a
 * constant changes many fixtures at once. Nothing is kept between calls.
 */
#include "CameraFiles.h"

#include "JpegWriter.h"

namespace qltest {

using V = CameraFileValues;

TiffIfd exifSubIfd()
{
    // Focal length 180/10 is 18 mm. The focal-plane resolution 640000/209 is about 3062 pixels per
    // inch (unit 2), so 640 pixels span 0.209 inch.
    TiffIfd exif;
    exif.undefined(36864, Bytes{'0', '2', '3', '0'})
        .ascii(36867, V::kDateTimeOriginal)
        .rational(37386, V::kFocalLength[0], V::kFocalLength[1])
        .shorts(40962, {V::kWidth})
        .shorts(40963, {V::kHeight})
        .rational(41486, V::kFocalPlaneX[0], V::kFocalPlaneX[1])
        .rational(41487, V::kFocalPlaneY[0], V::kFocalPlaneY[1])
        .shorts(41488, {V::kFocalPlaneUnit});
    return exif;
}

TiffIfd exifIfd0(const Bytes& thumbnailJpeg)
{
    TiffIfd ifd1;
    // Compression 6 marks the thumbnail as JPEG; tags 513 and 514 hold its offset and its length.
    ifd1.shorts(259, {6}).rational(282, 72, 1).rational(283, 72, 1).shorts(296, {2});
    ifd1.dataBlock(513, 514, thumbnailJpeg);
    TiffIfd ifd0;
    ifd0.ascii(271, V::kMake)
        .ascii(272, V::kModel)
        .shorts(274, {V::kOrientation})
        .rational(282, 300, 1)
        .rational(283, 300, 1)
        .shorts(296, {2})
        .subIfd(34665, exifSubIfd())
        .next(ifd1);
    return ifd0;
}

Bytes minimalExifBlock(Endian order)
{
    const Bytes thumb = encodeJpeg(V::kThumbWidth, V::kThumbHeight, 3, false);
    return exifBlock(exifIfd0(thumb), {.order = order});
}

Bytes jfifExifJpeg(Endian order)
{
    JpegWriter j;
    j.soi().jfif(1, 72, 72).exif(minimalExifBlock(order)).frame(V::kWidth, V::kHeight).scan().eoi();
    return j.bytes();
}

Bytes xmpFirstJpeg()
{
    JpegWriter j;
    j.soi()
        .xmp("<x:xmpmeta xmlns:x='adobe:ns:meta/'></x:xmpmeta>")
        .exif(minimalExifBlock())
        .frame(V::kWidth, V::kHeight)
        .scan()
        .eoi();
    return j.bytes();
}

VkfHeapWriter imagePropertiesHeap(Endian order, uint32_t formatWord)
{
    VkfHeapWriter makerModel(order);
    Bytes names;
    // Both strings share one record and keep their terminators, since the first zero is what parts
    // make from model: 6 + 15 = 21 bytes.
    for (const char* s : {V::kMake, V::kModel}) {
        names.insert(names.end(), s, s + std::char_traits<char>::length(s));
        names.push_back(0);
    }
    VkfHeapWriter camera(order);
    camera.text(0x0810, "Owner Name").bytes(0x080A, names);
    VkfHeapWriter heap(order);
    // Floats are stored as their 32-bit patterns among integer words. 1625402096 is
    // kDateTimeOriginal in seconds since 1970, read as UTC, so the two must change together.
    heap.u32s(0x1803, {formatWord, floatBits(2.5f)})
        .u32s(0x1810, {V::kWidth, V::kHeight, floatBits(1.0f), 90, 12, 24, 1})
        .u32s(0x1817, {1234567})
        .u32s(0x180E, {1625402096, 3600, 0})
        .subHeap(0x2807, camera);
    return heap;
}

Bytes jfifHeapJpeg()
{
    const VkfHeapWriter heap = imagePropertiesHeap(Endian::Big, 0x00010000);
    JpegWriter j;
    j.soi().jfif(1, 72, 72).heap(vkfHeapImage(heap, "JPGM")).frame(V::kWidth, V::kHeight).scan().eoi();
    return j.bytes();
}

Bytes minimalKmdrFile(Endian order)
{
    VkfHeapWriter root(order);
    root.bytes(0x2007, encodeJpeg(32, 24, 3, true))
        .bytes(0x2008, encodeJpeg(V::kThumbWidth, V::kThumbHeight, 3, true))
        .subHeap(0x300A, imagePropertiesHeap(order, 0x00020000));
    return vkfHeapImage(root, "KMDR");
}

Bytes exifTiff(Endian order)
{
    // One uncompressed strip of 16 x 8 pixels with three 8-bit samples makes 384 bytes; the size
    // has to agree with tags 256, 257, 258 and 277.
    Bytes pixels(V::kThumbWidth * V::kThumbHeight * 3, 0x80);
    TiffIfd ifd0;
    ifd0.shorts(256, {V::kThumbWidth})
        .shorts(257, {V::kThumbHeight})
        .shorts(258, {8, 8, 8})
        .shorts(259, {1})
        .shorts(262, {2})
        .ascii(271, V::kMake)
        .ascii(272, V::kModel)
        .shorts(274, {1})
        .shorts(277, {3})
        .rational(282, 72, 1)
        .rational(283, 72, 1)
        .shorts(296, {2})
        .dataBlock(273, 279, pixels)
        .subIfd(34665, exifSubIfd());
    return buildTiff(ifd0, {.order = order});
}

Bytes tiffRawFile(Endian order, uint32_t ifd0Offset)
{
    const VkfHeapWriter heap = imagePropertiesHeap(order, 0x00030000);
    TiffIfd ifd0;
    ifd0.shorts(256, {V::kThumbWidth})
        .shorts(257, {V::kThumbHeight})
        .shorts(262, {2})
        .ascii(271, V::kMake)
        .ascii(272, V::kModel)
        .undefined(37401, vkfHeapImage(heap, "TIFP"));
    // With the default offset of 8 the minimum length below is 406 bytes. The zeros go at the end,
    // where they move nothing that a stored offset points to.
    Bytes tiff = buildTiff(ifd0, {.order = order, .ifd0Offset = ifd0Offset});
    // Readers look at IFD0 through a 398-byte window; real files (with their sensor data) are
    // never shorter than that.
    if (tiff.size() < ifd0Offset + 398)
        tiff.resize(ifd0Offset + 398, 0);
    return tiff;
}

Bytes makerNoteJpeg(Endian order)
{
    // Word 0 of these two arrays is the array's own size in bytes: 33 words give 66 and 46 words
    // give 92. A change of length must change it too.
    std::vector<uint16_t> shot(33, 0), settings(46, 0);
    shot[0] = 66;
    settings[0] = 92;
    // The multiples differ at each index, so a value read from the wrong slot does not pass for
    // its neighbour.
    for (size_t i = 1; i < shot.size(); ++i)
        shot[i] = static_cast<uint16_t>(i * 37);
    for (size_t i = 1; i < settings.size(); ++i)
        settings[i] = static_cast<uint16_t>(i * 11);
    TiffIfd note;
    note.shorts(1, settings)
        .shorts(2, {1, 180, 640, 480})
        .shorts(4, shot)
        .shorts(5, {1, 2, 3, 4, 5, 6})
        .ascii(6, "VKF image type")
        .ascii(7, "Firmware Version 1.0")
        .longs(8, {1000123})
        .ascii(9, "Owner")
        .longs(16, {0x01380000})
        .shorts(17, {8, 1, 2, 0x4003})
        .shorts(25, {1});
    TiffIfd exif = exifSubIfd();
    exif.makerNote(note, 40000u);
    const Bytes thumb = encodeJpeg(V::kThumbWidth, V::kThumbHeight, 3, false);
    TiffIfd ifd1;
    ifd1.dataBlock(513, 514, thumb);
    TiffIfd ifd0;
    // Orientation is 3 here, not kOrientation, so tests of this file cannot compare it with the
    // shared constant.
    ifd0.ascii(271, V::kMake).ascii(272, V::kModel).shorts(274, {3}).subIfd(34665, exif).next(ifd1);
    JpegWriter j;
    j.soi().exif(exifBlock(ifd0, {.order = order})).frame(V::kWidth, V::kHeight).scan().eoi();
    return j.bytes();
}

Bytes payloadJpeg()
{
    JpegWriter j;
    // The ICC profile comes in two numbered chunks, 64 and 32 bytes, which join to 96. The
    // multi-picture segment uses the same APP2 marker (0xE2), so only the identifier at its start
    // tells it from ICC. Frame marker 0xC2 declares a progressive JPEG.
    j.soi()
        .jfif(1, 300, 300)
        .icc(Bytes(64, 0x11), 1, 2)
        .icc(Bytes(32, 0x22), 2, 2)
        .segment(0xE2, Bytes{'M', 'P', 'F', 0, 'I', 'I', 42, 0})
        .iim(Bytes{0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04})
        .xmp("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>")
        .exif(minimalExifBlock(Endian::Big))
        .frame(V::kWidth, V::kHeight, 3, 0xC2)
        .scan()
        .eoi();
    return j.bytes();
}

Bytes notACameraFile()
{
    ByteWriter w;
    // "II" is the little-endian TIFF mark, but 0x1234 stands where TIFF requires 42. The zeros
    // bring the file to 433 bytes, more than a 398-byte IFD0 window.
    w.text("II").u16(0x1234).text("not a camera file, just bytes").zeros(400);
    return w.take();
}

}  // namespace qltest

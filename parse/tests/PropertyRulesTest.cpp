// The write-back rules on stored values held in memory: conversions, length conditions, values
// cut to their stored length, and the rows that must leave a value alone.
#include <gtest/gtest.h>

#include <map>

#include "VkfHeapWriter.h"
#include "support/RuntimeList.h"
#include "tiff/TiffAccess.h"
#include "writer/PropertyRules.h"

using namespace qltest;
using namespace qlwrite;

namespace {

// Stored values with guard bytes after each, so that a write past the stored length shows.
class FakeFile : public qlWriteTargets {
public:
    // The first flag chooses where maker tags are looked up, the second the byte order in which
    // values are stored and read back.
    explicit FakeFile(bool heap, bool bigEndian = false) : heap_(heap), big_(bigEndian) {}

    bool isHeap() const override { return heap_; }
    // In a heap file the tag is first mapped to its heap record, so a test can name the same tag
    // for both kinds of file.
    qlLocatedValue* maker(uint16_t tag) override { return find(kMaker, heap_ ? heapRecordOfMakerTag(tag) : tag); }
    qlLocatedValue* exif(ExifEntry e) override { return find(kExif, e); }
    qlLocatedValue* heap(HeapEntry e) override { return find(kHeap, e); }

    // A maker-note tag (Exif) or the heap record of the same layout (heap).
    FakeFile& makerShorts(uint16_t tag, std::vector<uint16_t> v)
    {
        // Uses the same mapping as the lookup in maker(). If the two differed, a stored value
        // would not be found again.
        return put(kMaker, heap_ ? heapRecordOfMakerTag(tag) : tag, v, qltiff::kShort);
    }
    FakeFile& exifValue(ExifEntry e, size_t bytes, uint16_t type)
    {
        return put(kExif, e, std::vector<uint16_t>(bytes / 2), type, bytes);
    }
    FakeFile& heapRecord(HeapEntry e, size_t bytes, uint16_t type)
    {
        return put(kHeap, e, std::vector<uint16_t>(bytes / 2), type, bytes);
    }

    // Decodes in the fake file's byte order, so tests compare plain numbers. The index counts
    // 16-bit elements: element 2 starts at byte 4.
    uint16_t element(qlLocatedValue* v, size_t i) const { return qltest::readU16(bytesOf(v), 2 * i, order()); }
    uint32_t word(qlLocatedValue* v, size_t i) const { return qltest::readU32(bytesOf(v), 4 * i, order()); }
    // Looks at the bytes from the value's length to the end of its buffer. There are eight of
    // them, so a write landing further out goes unseen.
    bool guardsIntact() const
    {
        for (const auto& [key, s] : stored_)
            for (size_t i = s.value.length; i < s.bytes.size(); ++i)
                if (s.bytes[i] != 0xEE)
                    return false;
        return true;
    }

private:
    // The value points into the bytes beside it, so the two must stay together and the bytes must
    // not be resized once the pointer is set.
    struct Stored {
        Bytes bytes;
        qlLocatedValue value;
    };
    enum Space { kMaker, kExif, kHeap };
    using Key = std::pair<Space, int>;
    Endian order() const { return big_ ? Endian::Big : Endian::Little; }
    qlLocatedValue* find(Space space, int key)
    {
        // An absent value gives null, which is how the rules learn that a file does not have it.
        auto it = stored_.find(Key{space, key});
        return it == stored_.end() ? nullptr : &it->second.value;
    }
    FakeFile& put(Space space, int key, const std::vector<uint16_t>& v, uint16_t type, size_t bytes = 0)
    {
        Stored& s = stored_[Key{space, key}];
        ByteWriter w(order());
        for (uint16_t x : v)
            w.u16(x);
        s.bytes = w.take();
        // A byte count of 0 means that the length follows from the elements given.
        s.bytes.resize(bytes ? bytes : s.bytes.size());
        const size_t length = s.bytes.size();
        // The true length is taken before the guards are added: 25 elements give a length of 50 in
        // a buffer of 58 bytes. This must also come before the pointer is taken, since growing the
        // vector can move its storage.
        s.bytes.resize(length + 8, 0xEE);
        s.value = qlLocatedValue{s.bytes.data(), static_cast<uint32_t>(length), type, big_, false};
        return *this;
    }
    Bytes bytesOf(qlLocatedValue* v) const { return Bytes(v->data, v->data + v->length); }

    bool heap_, big_;
    // A map keeps its nodes in place when others are added, so pointers from earlier lookups
    // remain valid.
    std::map<Key, Stored> stored_;
};

// Runs the rules once over the fake file. The shooting record is optional and stays null in tests
// that work from the property list alone.
void apply(FakeFile& f, RuntimeList& list, const qlBaseShootingProperties* shooting = nullptr)
{
    qlWriteInputs in;
    in.properties = list.list();
    in.shooting = shooting;
    qlApplyWriteRules(f, in);
}

TEST(PropertyRulesTest, IsoSpeedCodes)
{
    // With 160 for ISO 100 and 32 per doubling, ISO 1000 gives 266.3 and is stored as 266, and ISO
    // 160 gives 181.7 and is stored as 181, so the fraction is dropped. ISO 12500 would give 382,
    // but 384 is expected, the code that falls on 12800.
    const struct {
        uint16_t iso, code;
    } cases[] = {{100, 160}, {160, 181}, {12500, 384}, {1000, 266}};
    for (bool heap : {false, true}) {
        for (const auto& c : cases) {
            FakeFile f(heap, true);
            f.makerShorts(4, std::vector<uint16_t>(4, 0));
            f.exifValue(kIsoSpeed, 2, qltiff::kShort);
            RuntimeList list;
            list.add(12, c.iso);
            apply(f, list);
            EXPECT_EQ(f.element(f.maker(4), 2), c.code) << c.iso;
            if (!heap) {
                EXPECT_EQ(f.element(f.exif(kIsoSpeed), 0), c.iso);
            }
        }
    }
    // Only a 2-byte value is an ISO speed.
    FakeFile f(false);
    f.makerShorts(4, std::vector<uint16_t>(4, 7));
    RuntimeList list;
    // The four-byte type is the point here: the number is a valid speed, but its length is not, so
    // the 7 stays.
    list.add(12, uint32_t{160});
    apply(f, list);
    EXPECT_EQ(f.element(f.maker(4), 2), 7);
}

TEST(PropertyRulesTest, ExposureBiasOfTheShootingRecord)
{
    // The bias and the float of id 22 are added and written in sixths: 0.5 + 0.5 gives 6/6, and -1
    // gives -6/6. A bias of 100 counts as not set and leaves the zeros in place.
    const struct {
        float bias, f22;
        bool withId22;
        uint32_t numerator, denominator;
    } cases[] = {{100.0f, 0, false, 0, 0}, {0.5f, 0, false, 3, 6}, {0.5f, 0, true, 3, 6}, {0.5f, 0.5f, true, 6, 6},
                 {-1.0f, 0, false, static_cast<uint32_t>(-6), 6}};
    for (const auto& c : cases) {
        FakeFile f(false);
        f.exifValue(kExposureBias, 8, qltiff::kSRational);
        RuntimeList list;
        if (c.withId22) {
            ByteWriter d;
            // The value is a 16-bit 1 and then the float's bits, six bytes in total. The writer is
            // gone before apply runs, so the list must hold its own copy.
            d.u16(1).u32(floatBits(c.f22));
            list.add(22, d.data().data(), 6);
        }
        qlBaseShootingProperties s{};
        // Aperture and shutter speed get the values that the parser leaves when it has none, so
        // the bias is the one reading supplied.
        s.apertureValue = -1.0f;
        s.shutterSpeedValue = 100.0f;
        s.exposureBias = c.bias;
        apply(f, list, &s);
        EXPECT_EQ(f.word(f.exif(kExposureBias), 0), c.numerator) << c.bias;
        EXPECT_EQ(f.word(f.exif(kExposureBias), 1), c.denominator) << c.bias;
    }
}

TEST(PropertyRulesTest, RotationsOtherThanQuarterTurnsChangeNothing)
{
    // At 45 degrees the Exif code keeps its preset 5, while the heap word takes the 45. For the
    // mirrored cases it is the heap word that keeps its 5, because it holds a bare angle.
    const struct {
        int32_t rotation;
        int16_t mirrored;
        uint16_t exifCode;
        uint32_t heapWord;
    } cases[] = {{0, 0, 1, 0}, {90, 1, 7, 5}, {270, 0, 8, 270}, {180, 1, 4, 5}, {45, 0, 5, 45}};
    for (const auto& c : cases) {
        FakeFile exif(false), heap(true);
        exif.exifValue(kOrientation, 2, qltiff::kShort);
        exif.exif(kOrientation)->data[0] = 5;
        heap.heapRecord(kH1810, 28, qltiff::kLong);
        // Byte 12 is the low byte of word 3, the rotation, in this little-endian file. The preset
        // 5 is no result of a written row, so it marks a value left alone.
        heap.heap(kH1810)->data[12] = 5;
        RuntimeList list;
        list.add(7, qlOrientationInfo{c.rotation, c.mirrored});
        list.add(131, c.rotation);
        apply(exif, list);
        apply(heap, list);
        EXPECT_EQ(exif.element(exif.exif(kOrientation), 0), c.exifCode) << c.rotation;
        EXPECT_EQ(heap.word(heap.heap(kH1810), 3), c.heapWord) << c.rotation << " mirrored " << c.mirrored;
    }
}

TEST(PropertyRulesTest, ElementsBeyondTheStoredArrayAreNotWritten)
{
    // A 50-byte settings array holds elements 0 to 24.
    for (bool heap : {false, true}) {
        FakeFile f(heap);
        f.makerShorts(1, std::vector<uint16_t>(25, 9));
        RuntimeList list;
        // The first element is the array's own size in bytes, 8 x 2 = 16.
        const uint16_t sub[] = {16, 1, 2, 3, 4, 5, 6, 7};
        list.add(20, sub).add(21, uint16_t{1}).add(24, sub).add(26, uint32_t{0x00020001});
        list.add(43, uint16_t{1}).add(44, uint16_t{1}).add(19, uint16_t{77});
        apply(f, list);
        // Id 19 lands in element 20, which exists, and so proves that the rules did run. The other
        // ids must leave the 9s as they were.
        for (size_t i = 1; i < 25; ++i)
            EXPECT_EQ(f.element(f.maker(1), i), i == 20 ? 77 : 9) << i;
        EXPECT_TRUE(f.guardsIntact());
    }
}

TEST(PropertyRulesTest, ValuesAreCutToTheirStoredLength)
{
    FakeFile f(false);
    f.makerShorts(5, std::vector<uint16_t>(6, 0));
    f.exifValue(kUserComment, 16, qltiff::kUndefined);
    RuntimeList list;
    const std::vector<uint16_t> long20(10, 0x4142);
    // Twenty bytes are offered to a value of twelve, so six elements change and the guards must
    // survive.
    list.add(3, long20.data(), 20);
    ByteWriter comment;
    // The property carries an 8-byte prefix, a count and the text, 23 bytes in total. The count is
    // not written to the file: the 16 stored bytes take the prefix, seven characters and a closing
    // zero.
    comment.text("ASCII").zeros(3).u32(11).text("hello world");
    list.add(11, comment.data().data(), static_cast<uint32_t>(comment.size()));
    apply(f, list);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(f.element(f.maker(5), i), 0x4142);
    const qlLocatedValue* uc = f.exif(kUserComment);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(uc->data), 16), std::string("ASCII\0\0\0hello w\0", 16));
    EXPECT_TRUE(f.guardsIntact());
}

TEST(PropertyRulesTest, SettingsModeNeedsRoomInTheHeap)
{
    qlBaseShootingProperties s{};
    s.settingsMode = 1;
    s.settingsWord = 0x4123;
    FakeFile tooShort(true);
    tooShort.makerShorts(1, {2});
    tooShort.heapRecord(kH1805, 4, qltiff::kLong);
    RuntimeList none;
    apply(tooShort, none, &s);
    EXPECT_EQ(tooShort.element(tooShort.maker(1), 0), 2) << "a 2-byte array keeps its only element";
    // 0x123 is 291, so the stored word is 29100. The 0x4000 bit of the setting does not reach it.
    EXPECT_EQ(tooShort.word(tooShort.heap(kH1805), 0), 0x123u * 100);

    FakeFile withMode(true);
    // Six bytes give three elements, so element 1 exists and can take the mode.
    withMode.heapRecord(kH1026, 6, qltiff::kShort);
    apply(withMode, none, &s);
    EXPECT_EQ(withMode.element(withMode.heap(kH1026), 1), 1);
}

TEST(PropertyRulesTest, FocalLengthFollowsItsUnit)
{
    // Element 25 of the settings array is the unit; element 1 of tag 2 the focal length in it.
    FakeFile f(false);
    std::vector<uint16_t> settings(30, 0);
    settings[25] = 4;
    f.makerShorts(1, settings);
    f.makerShorts(2, {8, 40, 0, 0});
    RuntimeList list;
    // The third value of id 20 is the new unit for element 25. The vector dies at the end of this
    // statement, so apply relies on the list having copied it.
    list.add(20, std::vector<uint16_t>{1, 2, 8}.data(), 6);
    apply(f, list);
    EXPECT_EQ(f.element(f.maker(1), 25), 8);
    // The old unit must be read before it is replaced: dividing by the new 8 would leave the
    // length at 40.
    EXPECT_EQ(f.element(f.maker(2), 1), 80) << "the old 40 at unit 4 is 10, written at unit 8";
}

}  // namespace

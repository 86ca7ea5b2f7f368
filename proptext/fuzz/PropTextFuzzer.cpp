// Feeds arbitrary bytes to both property-string libraries' builders, setters and getters: once
// as a camera file parsed by the parse library (its records and property streams go on to the
// builders), once as the parse records and a property run themselves. Every path must stay
// inside its buffers and give back all the memory it took.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "a/paImageProp.h"
#include "a/paImagePropBuilder.h"
#include "a/paImagePropSetter.h"
#include "a/paInputSlots.h"
#include "a/paItems.h"
#include "a/paSlotBuilder.h"
#include "b/pbImageProp.h"
#include "b/pbImagePropBuilder.h"
#include "b/pbImagePropSetter.h"
#include "b/pbInputSlots.h"
#include "b/pbItems.h"
#include "b/pbLocalizedText.h"
#include "b/pbOldImagePropSetter.h"
#include "b/pbOldItems.h"
#include "b/pbOldStreamBuilders.h"
#include "b/pbShootingParameters.h"
#include "b/pbSlotBuilders.h"
#include "ParseStep.h"
#include "streams/qlStreams.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Value-initialized, so input too short to fill a record leaves zeros in the rest of it.
struct Records {
    qlBaseViewProperties view{};
    qlBaseFullViewProperties full{};
    qlBaseMovieProperties movie{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
};

// Asks for each item's text, and for one id beyond either end of the table, to cover the
// out-of-range answers. The second call offers a buffer of one byte, room for nothing but a
// terminator.
void readAllTexts(int32_t last, int32_t (*value)(int32_t, char*, int32_t))
{
    char text[512];
    for (int32_t i = -1; i <= last + 1; ++i) {
        value(i, text, sizeof text);
        value(i, text, 1);
    }
}

// Runs one set of records through the four builders. A record left out is passed as null, and
// either stream may be null too, so the builders meet missing sources as well as odd ones.
void buildAndSet(const Records& r, bool withShooting, bool withMovie, qllStream* six, qllStream* seven)
{
    pt::BuilderInput in{};
    in.picture = &r.picture;
    in.shooting = withShooting ? &r.shooting : nullptr;
    in.view = &r.view;
    in.fullView = &r.full;
    in.movie = withMovie ? &r.movie : nullptr;
    in.stream[0] = six;
    in.stream[1] = seven;
    in.file.time[0] = -1;

    // A block of just kImagePropSize bytes lets a memory checker notice a write past the record's
    // end.
    std::vector<uint8_t> b(ptb::kImagePropSize, 0);
    if (ptb::makeImageProp(in, b.data(), static_cast<uint32_t>(b.size())) == 0)
        ptb::setImageProp(*reinterpret_cast<const ptb::HqvImageProp*>(b.data()));
    // Read even when the builder refused the record; the getters then work on whatever the table
    // already holds.
    readAllTexts(ptb::imageItems().last(), ptb::imageItemValue);

    std::vector<uint8_t> a(pta::kImagePropSize, 0);
    if (pta::makeImageProp(in, a.data(), static_cast<uint32_t>(a.size())) == 0)
        pta::setImageProp(*reinterpret_cast<const pta::HqvImageProp*>(a.data()));
    readAllTexts(pta::imageItems().last(), pta::imageItemValue);

    // The old and simple texts are not read here; olderInterface does that later.
    ptb::HqvOldImageProp old{};
    if (ptb::makeOldImageProp(in, &old) == 0)
        ptb::setOldImageProp(old);
    ptb::HqvSimpleImageProp simple{};
    if (ptb::makeSimpleImageProp(in, &simple, sizeof simple) == 0)
        ptb::setSimpleImageProp(simple);
}

// Gives the old item table the plain function shape that readAllTexts expects, with the text
// lookup filled in. The two functions below do the same for their tables.
int32_t oldValue(int32_t i, char* text, int32_t size)
{
    return ptb::oldImageItems().valueText(i, text, size, ptb::lookupLocalizedText);
}

int32_t simpleValue(int32_t i, char* text, int32_t size)
{
    return ptb::simpleItems().valueText(i, text, size, ptb::lookupLocalizedText);
}

int32_t shootingValue(int32_t i, char* text, int32_t size)
{
    return ptb::shootingItems().valueText(i, text, size, ptb::lookupLocalizedText);
}

// The older interface: the bytes cut into slot values by id, then the slot builders and the
// shooting-parameter setters over the bytes as their records.
void olderInterface(const Bytes& data)
{
    size_t at = 0;
    // An entry is three id bytes, a size byte and the value. At least four bytes are consumed each
    // turn, so a size of 0 cannot stall the loop.
    while (at + 6 <= data.size()) {
        // The bytes 36 01 02 make id 0x01003602: the first goes to bits 8 to 15, the low half of
        // the second to bits 24 to 27, the third to the lowest byte.
        const uint32_t id = static_cast<uint32_t>(data[at]) << 8 | (data[at + 1] & 0x0F) << 24 | data[at + 2];
        uint32_t size = data[at + 3];
        at += 4;
        // Cut to the bytes that remain, because the stores are given a bare pointer into the
        // input.
        size = static_cast<uint32_t>(std::min<size_t>(size, data.size() - at));
        ptb::propertySlots().store(id, &size, data.data() + at);
        pta::propertySlots().storeFileInfo(id, &size, data.data() + at);
        // The camera settings get the id shifted down, so 0x3600 is stored there as 0x36.
        ptb::cameraSettingSlots().store(id >> 8, &size, data.data() + at);
        at += size;
    }
    std::vector<uint8_t> b(ptb::kImagePropSize, 0);
    // No status is tested on this path, unlike in buildAndSet: the setters run on whatever the
    // slots gave.
    ptb::makeImagePropFromSlots(reinterpret_cast<ptb::HqvImageProp*>(b.data()));
    ptb::setImageProp(*reinterpret_cast<const ptb::HqvImageProp*>(b.data()));
    readAllTexts(ptb::imageItems().last(), ptb::imageItemValue);
    std::vector<uint8_t> a(pta::kImagePropSize, 0);
    pta::makeImagePropFromSlots(reinterpret_cast<pta::HqvImageProp*>(a.data()));
    pta::setImageProp(*reinterpret_cast<const pta::HqvImageProp*>(a.data()));
    readAllTexts(pta::imageItems().last(), pta::imageItemValue);
    ptb::HqvSimpleImageProp simple{};
    ptb::makeSimpleImagePropFromSlots(&simple);
    ptb::setSimpleImageProp(simple);
    readAllTexts(ptb::simpleItems().last(), simpleValue);
    // No old record is set in this function, so these reads depend on what buildAndSet put into
    // the table earlier.
    readAllTexts(ptb::oldImageItems().last(), oldValue);

    std::vector<uint8_t> record(data);
    // The setters below take a pointer without a length, so short input is padded with zeros; 340
    // bytes have to cover all that they read.
    record.resize(std::max<size_t>(record.size(), 340), 0);
    ptb::setShootingParameters(record.data());
    // Both setters' texts are read from the same table, so the first set has to be read before the
    // second setter runs.
    readAllTexts(ptb::shootingItems().last(), shootingValue);
    ptb::setOlderShootingParameters(record.data());
    readAllTexts(ptb::shootingItems().last(), shootingValue);
}

// A read-only memory stream over a copy of the bytes (a buffer of one byte when there are none).
class Memory {
public:
    explicit Memory(const Bytes& bytes) : m_copy(bytes)
    {
        // The size is taken before the extra byte goes in, so the stream ends where the input
        // does. The byte has to be added before data() is called, since push_back may move the
        // buffer.
        const auto size = static_cast<uint32_t>(m_copy.size());
        m_copy.push_back(0);
        m_stream = qlCreateMemStreamOnBuffer(size, m_copy.data(), 1, nullptr);
    }
    // The stream refers to m_copy, which is still alive here because members are destroyed after
    // this body.
    ~Memory() { qlDisposeMemStream(m_stream, 0); }
    // A copy would dispose of the same stream a second time.
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    qllStream* stream() const { return m_stream; }

private:
    Bytes m_copy;
    qllStream* m_stream = nullptr;
};

void asCameraFile(const Bytes& data)
{
    ptfuzz::ParsedFile parsed;
    ptfuzz::parseFile(data, parsed);
    Records r;
    // The lengths are those of this library's declarations while the arrays are sized for the
    // parse library's, so the two must agree on every record.
    std::memcpy(&r.view, parsed.view, sizeof r.view);
    std::memcpy(&r.full, parsed.fullView, sizeof r.full);
    std::memcpy(&r.movie, parsed.movie, sizeof r.movie);
    std::memcpy(&r.picture, parsed.picture, sizeof r.picture);
    std::memcpy(&r.shooting, parsed.shooting, sizeof r.shooting);
    Memory second(parsed.second), third(parsed.third);
    buildAndSet(r, true, true, second.stream(), third.stream());
}

// The records' bytes first, then the property run.
void asRecords(const Bytes& data)
{
    Records r;
    // Byte 0 holds the flags, so the records start at 1.
    size_t at = 1;
    auto take = [&](void* record, size_t size) {
        // For empty input the position 1 is already past the end; the comparison keeps the
        // unsigned subtraction from wrapping. A short rest fills only the front of the record.
        const size_t n = std::min(size, data.size() > at ? data.size() - at : 0);
        if (n != 0)
            std::memcpy(record, data.data() + at, n);
        at += n;
    };
    take(&r.view, sizeof r.view);
    take(&r.full, sizeof r.full);
    take(&r.movie, sizeof r.movie);
    take(&r.picture, sizeof r.picture);
    take(&r.shooting, sizeof r.shooting);
    // The position is limited again for empty input, where begin() + 1 would lie outside the
    // vector.
    const Bytes run(data.begin() + static_cast<std::ptrdiff_t>(std::min(at, data.size())), data.end());
    Memory stream(run);
    const uint8_t flags = data.empty() ? 0 : data[0];
    // Bit 0 passes the shooting record and bit 1 the movie record, so a first byte of 2 gives a
    // movie without shooting data. There is no second stream on this path.
    buildAndSet(r, flags & 1, flags & 2, stream.stream(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const Bytes data(bytes, bytes + size);
    // olderInterface comes last because it reads old item texts that only the two calls before it
    // set.
    asCameraFile(data);
    asRecords(data);
    olderInterface(data);
    return 0;
}

/*
 * Carries the complete develop settings of one object to another, either as the raw memory image
 * of the set or as a stream of big-endian words. Both ways out start with ExportParamSet, which
 * brings the click coefficients up to date and stamps the set with the object's family,
 * subGeneration and model. Both ways in end with ApplyParamSet, which checks the received set,
 * replaces the edit set and puts back what belongs to the receiving object. WriteFields and
 * ReadFields define the stream's layout together and must stay in step, field by field.
 */
#include "ParamCarriers.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "LbFamilyAdapter.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "LooksetByteOrder.h"
#include "StyleBlocks.h"

namespace devlibb {
namespace {

constexpr uint32_t kImageBytes = sizeof(qlDevT_ParamSet);
// The image functions write and read the set as plain memory, so a changed member would change the
// format; the assertion stops the build when the size moves.
static_assert(kImageBytes == 16436, "parameter-set image");

// White balances whose click coefficients travel with the settings.
bool CarriesCoefficients(int32_t wb)
{
    // The value -2 has to be in the list: ApplyParamSet rewrites every listed white balance to -2,
    // and such a set must still export its coefficients.
    static constexpr int32_t kValues[] = {-2, -1, 6, 10, 11, 12, 15, 16, 18, 19, 20, 21};
    return std::find(std::begin(kValues), std::end(kValues), wb) != std::end(kValues);
}

// Sequential big-endian words on an open stream; the first failing status sticks.
class StreamWords {
public:
    explicit StreamWords(qllStream* stream) : m_stream(stream) {}
    // Because a failure sticks and later calls do nothing, callers can run a whole series of
    // fields and check once at the end.
    int32_t Status() const { return m_status; }

    void Put(uint32_t value)
    {
        uint8_t word[4];
        qlStoreBE32(word, value);
        Bytes(word, 4);
    }
    void Bytes(const void* data, uint32_t length)
    {
        if (m_status == 0)
            qlWriteExact(m_stream, data, length, 0, &m_status);
    }
    // After an earlier failure this yields 0 without touching the stream, so a value means
    // something only once Status() has been found to be 0.
    uint32_t Take()
    {
        uint8_t word[4] = {};
        Read(word, 4);
        return qlLoadBE32(word);
    }
    void Read(void* data, uint32_t length)
    {
        if (m_status == 0)
            qlReadExact(m_stream, data, length, 0, &m_status);
    }

private:
    qllStream* m_stream;
    qllStatus m_status = 0;
};

// The 18 item words from 0x1001 to 0x4015, in set order.
int32_t* ItemWords(qlDevT_ParamSet& s) { return &s.whiteBalance; }
// Reader and writer index these words from whiteBalance onwards, so the 18 fields must stay
// adjacent, 32 bits wide and in this order.
constexpr int kItemWords = 18;

// Any change of order, width or condition here needs the same change in ReadFields, since the
// stream holds no field tags.
void WriteFields(StreamWords& out, qlDevT_ParamSet& s)
{
    for (int i = 0; i < kItemWords; ++i)
        out.Put(uint32_t(ItemWords(s)[i]));
    // Each 16-bit point is widened to a full word, so 255 is written as 00 00 00 FF.
    for (uint16_t v : s.toneCurves5013)
        out.Put(v);
    for (const qlDevT_ToneCurve12& c : s.toneCurves5016) {
        out.Put(c.count);
        for (uint16_t v : c.points)
            out.Put(v);
    }
    out.Put(uint32_t(s.clickWB.valid));
    // The coefficients lie unaligned in the packed set: read them one by one, never by reference.
    for (int c = 0; c < 4; ++c)
        out.Put(uint32_t(s.clickWB.coefficient[c]));
    out.Put(uint32_t(s.v1019));
    out.Put(uint32_t(s.v1020));
    // The reader takes the same branch from the family word that precedes the fields, so other
    // families simply end here.
    if (s.family != 7)
        return;
    out.Put(uint32_t(s.looksetId));
    for (int32_t w : s.styleParamTable)
        out.Put(uint32_t(w));
    out.Put(s.looksetNameCount);
    // The whole array is written whatever looksetNameCount says, which keeps the length of this
    // part fixed.
    for (LooksetNameEntry& e : s.looksetNames) {
        out.Put(uint32_t(e.styleId));
        out.Bytes(e.name, sizeof e.name);
    }
    out.Put(uint32_t(s.effectiveStyleId));
    out.Put(uint32_t(s.styleIdAsShot));
    for (int32_t w : s.userStyleWords)
        out.Put(uint32_t(w));
    out.Bytes(s.firstTableArea, sizeof s.firstTableArea);
    out.Bytes(s.secondArea, sizeof s.secondArea);
    // Present only from subGeneration 2 on; the reader decides by the subGeneration it took from
    // the start of the stream.
    if (s.subGeneration > 1)
        out.Bytes(s.thirdTableArea, sizeof s.thirdTableArea);
}

void ReadFields(StreamWords& in, qlDevT_ParamSet& s)
{
    for (int i = 0; i < kItemWords; ++i)
        ItemWords(s)[i] = int32_t(in.Take());
    for (uint16_t& v : s.toneCurves5013)
        v = uint16_t(in.Take());
    for (qlDevT_ToneCurve12& c : s.toneCurves5016) {
        c.count = uint16_t(in.Take());
        for (uint16_t& v : c.points)
            v = uint16_t(in.Take());
    }
    s.clickWB.valid = int32_t(in.Take());
    for (int c = 0; c < 4; ++c)
        s.clickWB.coefficient[c] = int32_t(in.Take());
    s.v1019 = int32_t(in.Take());
    s.v1020 = int32_t(in.Take());
    if (s.family != 7)
        return;
    s.looksetId = int32_t(in.Take());
    for (int32_t& w : s.styleParamTable)
        w = int32_t(in.Take());
    s.looksetNameCount = in.Take();
    for (LooksetNameEntry& e : s.looksetNames) {
        e.styleId = int32_t(in.Take());
        in.Read(e.name, sizeof e.name);
    }
    s.effectiveStyleId = int32_t(in.Take());
    s.styleIdAsShot = int32_t(in.Take());
    for (int32_t& w : s.userStyleWords)
        w = int32_t(in.Take());
    in.Read(s.firstTableArea, sizeof s.firstTableArea);
    in.Read(s.secondArea, sizeof s.secondArea);
    if (s.subGeneration > 1)
        in.Read(s.thirdTableArea, sizeof s.thirdTableArea);
}

// A received list is made safe to use: at most ten entries, every name terminated.
void SanitiseList(qlDevT_ParamSet& s)
{
    // A count of 14 becomes 10, which keeps later code that appends at the count inside the array.
    s.looksetNameCount = std::min<uint32_t>(s.looksetNameCount, 10);
    for (LooksetNameEntry& e : s.looksetNames)
        e.name[31] = 0;
}

}  // namespace

// Fills out from the reflected settings, updating the object on the way: clickPoint is reset, and
// fresh coefficients are stored in the edit set. When Develop fails, out is not written.
int32_t ExportParamSet(qlDevT_RAWObject* o, qlDevT_ParamSet* out)
{
    qlDevT_ParamSet& reflected = o->reflected;
    reflected.clickPoint = kParamEnd;
    if (CarriesCoefficients(reflected.whiteBalance)) {
        const qlDevT_FamilyAdapter* adapter = qlFamilyAdapterOf(o->family);
        if (adapter == nullptr)
            return kErrNotSupported;
        // Develop works on a copy of the edit set, so that only the four coefficients are taken
        // over and nothing else it changes there reaches the object.
        auto scratch = std::make_unique<qlDevT_ParamSet>(o->edit);
        const int32_t result = adapter->Develop(o, scratch.get(), 7, 4, nullptr, nullptr);
        if (result != kOk)
            return Prefixed(result);
        std::memcpy(o->edit.clickWB.coefficient, scratch->clickWB.coefficient, sizeof scratch->clickWB.coefficient);
        o->edit.clickWB.valid = 1;
    }
    reflected.family = o->family;
    reflected.subGeneration = o->subGeneration;
    reflected.modelId = o->modelId;
    *out = reflected;
    // The coefficients computed above were stored in the edit set, not in the reflected one, so
    // this must follow the copy of the whole set.
    out->clickWB = o->edit.clickWB;
    return kOk;
}

// The checks come before the first change, so a refused set leaves the object as it was. For
// family 7 the receiver keeps its own style table and name list, apart from the entry for style
// -2.
int32_t ApplyParamSet(const qlDevT_ParamSet& received, qlDevT_RAWObject* o)
{
    if (received.modelId != o->modelId)
        return kCarrierMismatch;
    // A curve has at most twelve points; a carrier claiming more is damaged.
    for (const qlDevT_ToneCurve12& c : received.toneCurves5016)
        if (c.count > 12)
            return kCarrierMismatch;
    qlDevT_ParamSet& edit = o->edit;
    int32_t keptWords[54];
    uint32_t keptCount = 0;
    LooksetNameEntry keptNames[10];
    // Saved before the assignment below overwrites them. The 54 words and ten names are put back
    // for family 7.
    std::memcpy(keptWords, edit.styleParamTable, sizeof keptWords);
    keptCount = edit.looksetNameCount;
    std::memcpy(keptNames, edit.looksetNames, sizeof keptNames);

    edit = received;
    SanitiseList(edit);
    // The sender's flag is not taken over: it is set again below only for a white balance that
    // carries coefficients, and only if all four are non-zero.
    edit.clickWB.valid = 0;
    edit.clickPoint = kParamEnd;
    if (CarriesCoefficients(edit.whiteBalance)) {
        const auto& c = edit.clickWB;
        if (c.coefficient[0] != 0 && c.coefficient[1] != 0 && c.coefficient[2] != 0 && c.coefficient[3] != 0)
            edit.clickWB.valid = 1;
        // Keeps the original choice: a received 6 becomes fallback 6 with white balance -2. If -2
        // arrives, the fallback that came with it stays.
        if (edit.whiteBalance != -2)
            edit.whiteBalanceFallback = edit.whiteBalance;
        edit.whiteBalance = -2;
    }
    if (o->family != 7)
        return kOk;
    std::memcpy(edit.styleParamTable, keptWords, sizeof keptWords);
    edit.looksetNameCount = keptCount;
    std::memcpy(edit.looksetNames, keptNames, sizeof keptNames);
    const int32_t id = received.looksetId;
    // Ids 65 to 67 and -2 are turned into the file style -2. Any other id, such as 129, stays as
    // received and needs no name entry.
    if (id != -2 && (id < 65 || id > 67))
        return kOk;
    edit.looksetId = -2;
    // The search uses the sender's id, since the name is filed under that: for 66 the entry 66
    // supplies the name that is stored here under -2.
    const LooksetNameEntry* from = nullptr;
    for (const LooksetNameEntry& e : received.looksetNames)
        if (e.styleId == id) {
            from = &e;
            break;
        }
    if (from == nullptr)
        return kOk;
    for (LooksetNameEntry& e : edit.looksetNames)
        if (e.styleId == -2) {
            CopyStyleName(e.name, from->name);
            return kOk;
        }
    // With ten names already in the list the style is still selected, only without its name.
    if (edit.looksetNameCount < 10) {
        LooksetNameEntry& e = edit.looksetNames[edit.looksetNameCount++];
        e.styleId = -2;
        CopyStyleName(e.name, from->name);
    }
    return kOk;
}

int32_t WriteParamStream(qlDevT_RAWObject* o, qllStream* stream)
{
    // The length word is written last, by seeking back: a stream that cannot tell and seek is
    // refused before anything is written.
    if (stream->tell == nullptr || stream->seek == nullptr)
        return kErrStreamLacksCallback & 0xFF;
    qllStatus status = 0;
    const uint32_t start = stream->tell(stream->context, &status);
    // Seeks to the position just read, which changes nothing but shows that seeking works before
    // the export and the first write.
    if (status == 0)
        stream->seek(stream->context, QLL_SEEK_START, int32_t(start), &status);
    if (status != 0)
        return status;
    auto scratch = std::make_unique<qlDevT_ParamSet>();
    int32_t result = ExportParamSet(o, scratch.get());
    if (result != kOk)
        return result;
    StreamWords out(stream);
    // The first word must be 0, as ReadParamStream refuses anything else. The second holds the
    // place of the length.
    out.Put(0);
    out.Put(0);
    out.Put(uint32_t(scratch->family));
    out.Put(uint32_t(scratch->subGeneration));
    out.Put(scratch->modelId);
    WriteFields(out, *scratch);
    if (out.Status() != 0)
        return out.Status();
    const uint32_t end = stream->tell(stream->context, &status);
    if (status == 0)
        stream->seek(stream->context, QLL_SEEK_START, int32_t(start + 4), &status);
    if (status != 0)
        return status;
    StreamWords length(stream);
    // The length counts from its own word to the end: with start 100 and end 1100 it is 996. The
    // stream is left just behind this word, not at its end.
    length.Put(end - start - 4);
    return length.Status();
}

int32_t ReadParamStream(qllStream* stream, qlDevT_RAWObject* o)
{
    // The set starts zeroed, so fields that the stream leaves out for its family or subGeneration
    // reach ApplyParamSet as 0.
    auto scratch = std::make_unique<qlDevT_ParamSet>();
    qlDevT_ParamSet& s = *scratch;
    StreamWords in(stream);
    const uint32_t first = in.Take();
    if (in.Status() != 0)
        return in.Status();
    if (first != 0)
        return kCarrierMismatch;
    // The length word is stored but not used; the family and subGeneration read next determine how
    // much follows.
    s.unused = int32_t(in.Take());
    s.family = int32_t(in.Take());
    s.subGeneration = int32_t(in.Take());
    s.modelId = in.Take();
    if (in.Status() != 0)
        return in.Status();
    // ApplyParamSet makes the same check, but doing it here refuses another model's stream before
    // its fields are read.
    if (s.modelId != o->modelId)
        return kCarrierMismatch;
    ReadFields(in, s);
    if (in.Status() != 0)
        return in.Status();
    return ApplyParamSet(s, o);
}

int32_t CopyParamSetImageOut(qlDevT_RAWObject* o, qllStream* stream)
{
    auto image = std::make_unique<qlDevT_ParamSet>();
    // Exporting comes before opening, so a failed export leaves the destination unopened.
    int32_t result = ExportParamSet(o, image.get());
    if (result != kOk)
        return result;
    if (stream->open == nullptr || stream->close == nullptr)
        return kErrNullArgument;
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_WRITE, &status);
    if (status != 0)
        return Prefixed(status);
    // Kept apart from the status of close, which must run after a failed write too; the write
    // error is the one reported.
    qllStatus written = 0;
    // The bytes go out as they lie in memory, so unlike the ParamStream the image has the byte
    // order of the host.
    qlWriteExact(stream, image.get(), kImageBytes, 0, &written);
    stream->close(stream->context, &status);
    if (written != 0)
        return Prefixed(written);
    return Prefixed(status);
}

int32_t CopyParamSetImageIn(qllStream* stream, qlDevT_RAWObject* o)
{
    if (stream->open == nullptr || stream->close == nullptr)
        return kErrNullArgument;
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_READ, &status);
    if (status != 0)
        return Prefixed(status);
    auto image = std::make_unique<qlDevT_ParamSet>();
    qllStatus read = 0;
    qlReadExact(stream, image.get(), kImageBytes, 0, &read);
    // The stream is closed before the set is applied, and an error from reading or closing leaves
    // the object unchanged.
    stream->close(stream->context, &status);
    if (read != 0)
        return Prefixed(read);
    if (status != 0)
        return Prefixed(status);
    return Prefixed(ApplyParamSet(*image, o));
}

}  // namespace devlibb

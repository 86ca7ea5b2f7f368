// A Lookset style saved as a file (type ".KF2"), read through the outside camera-file parser
// that the process has already loaded, and applied to a family-7 RAW object as style -2.
#include <algorithm>
#include <cstring>

#include "CCodecMng.h"
#include "LbStatus.h"
#include "LooksetByteOrder.h"
#include "LooksetScramble.h"
#include "ParamCarriers.h"
#include "StyleBlocks.h"
#include "bundle/Bundle.h"

namespace devlibb {
namespace {

// Imports a style from a file by lending the open stream to a parser bundle already present in the
// process. ReadLooksetFile looks up the parser's functions by name, wraps the qllStream in a
// KzsStreamAdapter and fetches one property after another, each step running only while the status
// is still 0. The parser calls back into the Adapter functions, which translate its argument order
// and status returns to those of qllStream. ApplyStyleValues then puts the name and the six values
// into the object's edit set, and two tables follow into the area that subGeneration selects.
constexpr const char* kParserIdentifier = "com.orvan.kzscfparse";
// The first character lands in the top byte, so 0x2E, 0x4B, 0x46 and 0x32 combine to 0x2E4B4632.
constexpr uint32_t kTypeCode = (uint32_t('.') << 24) | (uint32_t('K') << 16) | (uint32_t('F') << 8) | uint32_t('2');

// The record the parser reads the file through.
struct KzsStreamAdapter {
    // Holds the qllStream, which comes back as the first argument of every callback.
    // ReadLooksetFile fills the record by position, so reordering members here breaks that
    // initialiser.
    void* context;
    int32_t (*read)(void* context, uint32_t count, void* buffer, uint32_t* got);
    int32_t (*write)(void* context, uint32_t count, const void* buffer, uint32_t* put);
    int32_t (*seek)(void* context, int32_t offset, uint16_t origin);
    int32_t (*tell)(void* context, uint32_t* position);
    int32_t (*size)(void* context, uint32_t* size);
};

qllStream* StreamOf(void* context) { return static_cast<qllStream*>(context); }

// The count goes to the stream by address, and whatever the stream leaves in n is reported back to
// the parser; got may be null.
int32_t AdapterRead(void* context, uint32_t count, void* buffer, uint32_t* got)
{
    qllStream* s = StreamOf(context);
    qllStatus status = 0;
    uint32_t n = count;
    if (s->read == nullptr)
        return kErrStreamLacksCallback;
    s->read(s->context, buffer, &n, &status);
    if (got != nullptr)
        *got = n;
    return status;
}

// Here put is both request and result: it is loaded with count before the call, so unlike got in
// AdapterRead it must not be null.
int32_t AdapterWrite(void* context, uint32_t count, const void* buffer, uint32_t* put)
{
    qllStream* s = StreamOf(context);
    qllStatus status = 0;
    *put = count;
    if (s->write == nullptr)
        return kErrStreamLacksCallback;
    s->write(s->context, buffer, put, &status);
    return status;
}

// The parser passes offset before origin while the stream takes origin first; the origin number
// itself goes through unchanged.
int32_t AdapterSeek(void* context, int32_t offset, uint16_t origin)
{
    qllStream* s = StreamOf(context);
    qllStatus status = 0;
    if (s->seek == nullptr)
        return kErrStreamLacksCallback;
    s->seek(s->context, origin, offset, &status);
    return status;
}

int32_t AdapterTell(void* context, uint32_t* position)
{
    qllStream* s = StreamOf(context);
    qllStatus status = 0;
    if (s->tell == nullptr)
        return kErrStreamLacksCallback;
    *position = s->tell(s->context, &status);
    return status;
}

// The size is measured by seeking to the end and asking for the position there. The old position
// is restored afterwards so that the parser's next read continues where it left off.
int32_t AdapterSize(void* context, uint32_t* size)
{
    uint32_t position = 0;
    int32_t status = AdapterTell(context, &position);
    if (status == 0)
        status = AdapterSeek(context, 0, QLL_SEEK_END);
    if (status == 0)
        status = AdapterTell(context, size);
    if (status == 0)
        status = AdapterSeek(context, int32_t(position), QLL_SEEK_START);
    return status;
}

using InitializeFn = int32_t (*)();
using CreateRefFn = int32_t (*)(KzsStreamAdapter* adapter, uint32_t typeCode, uintptr_t* reference);
using GetPropertyFn = int32_t (*)(uintptr_t reference, uint32_t id, uint32_t zero, uint32_t size, void* out);
using SetPropertyFn = int32_t (*)(uintptr_t reference, uint32_t id, uint32_t zero, uint32_t size, const void* in);
using TerminateFn = int32_t (*)();

void ApplyStyleValues(qlDevT_RAWObject& o, uint16_t basePreset, const char* name, const int32_t values[6])
{
    qlDevT_ParamSet& e = o.edit;
    // Has to be read before looksetId is overwritten, because the last step depends on whether
    // style 134 was selected until now.
    const int32_t remembered = e.looksetId;
    e.looksetId = -2;
    // Every file style shares the id -2, so the preset it is based on is recorded here.
    e.effectiveStyleId = basePreset;
    e.v2008 = values[0];
    // Only the upper end is limited: 9 becomes 7, while 3 stays 3.
    e.v200A = std::min(values[1], 7);
    e.v2009 = values[2];
    e.v2015 = values[3];
    e.v1019 = values[4];
    e.v1020 = values[5];
    LooksetNameEntry* entry = nullptr;
    for (LooksetNameEntry& n : e.looksetNames)
        if (n.styleId == -2) {
            entry = &n;
            break;
        }
    // A full list without a file entry has no place for the name: the style still applies.
    if (entry == nullptr && e.looksetNameCount < 10)
        entry = &e.looksetNames[e.looksetNameCount++];
    if (entry != nullptr) {
        entry->styleId = -2;
        CopyStyleName(entry->name, name);
    }
    // The adjustments below concern base presets 129 to 134 only; for any other preset the six
    // values stay as the file gave them.
    if (basePreset < 129 || basePreset > 134)
        return;
    if (remembered == 134 && basePreset != 134) {
        e.v1019 = kParamEnd;
        e.v1020 = kParamEnd;
    } else if (basePreset == 134) {
        // The table is read as rows of six words. Preset 134 is the sixth from 129, so its row is
        // 5 and these are words 34 and 35, taken from the capture settings in place of the file's
        // values.
        e.v1019 = o.atCapture.styleParamTable[6 * 5 + 4];
        e.v1020 = o.atCapture.styleParamTable[6 * 5 + 5];
        e.v2009 = kParamEnd;
        e.v2015 = kParamEnd;
    }
}

}  // namespace

int32_t ReadLooksetFile(qllStream* file, qlDevT_RAWObject* o)
{
    if (o->family != 7)
        return kNotSupported;
    platform::Bundle parser;
    if (platform::Bundle::FindLoaded(kParserIdentifier, parser) != 0)
        return kMissing;
    auto initialize = reinterpret_cast<InitializeFn>(parser.GetFunction("KzsCfpInitialize"));
    auto createRef = reinterpret_cast<CreateRefFn>(parser.GetFunction("KzsCfpCreateRefWithStream"));
    auto get = reinterpret_cast<GetPropertyFn>(parser.GetFunction("KzsCfpGetPropertyData"));
    auto set = reinterpret_cast<SetPropertyFn>(parser.GetFunction("KzsCfpSetPropertyData"));
    int32_t first = 0;
    if (initialize != nullptr && createRef != nullptr && get != nullptr && set != nullptr) {
        first = initialize();
        KzsStreamAdapter adapter{file, AdapterRead, AdapterWrite, AdapterSeek, AdapterTell, AdapterSize};
        uintptr_t ref = 0;
        uint16_t basePreset = 0, unused = 0;
        // One byte longer than the 32 requested below, so the name stays terminated even when the
        // parser fills all 32.
        char name[33] = {};
        int32_t values[6] = {};
        const uint32_t model = o->modelId;
        if (first == 0)
            first = createRef(&adapter, kTypeCode, &ref);
        if (first == 0)
            first = get(ref, 0x40001009, 0, 2, &basePreset);
        if (first == 0)
            first = get(ref, 0x40001002, 0, 32, name);
        // The one value that goes into the parser: the object's model id, handed over before the
        // six values and the tables are fetched.
        if (first == 0)
            first = set(ref, 1, 0, 4, &model);
        // The value is discarded, but a failing status still stops the import.
        if (first == 0)
            first = get(ref, 0x4000100C, 0, 2, &unused);
        if (first == 0)
            first = get(ref, 277, 0, 24, values);
        if (first == 0) {
            ApplyStyleValues(*o, basePreset, name, values);
            qlDevT_ParamSet& e = o->edit;
            if (o->subGeneration >= 2) {
                uint8_t tables[2][4096];
                // Both tables are fetched into local buffers first, so the area in the set changes
                // only when both reads have succeeded.
                first = get(ref, 0x40001022, 0, 4096, tables[0]);
                if (first == 0)
                    first = get(ref, 0x4000102A, 0, 4096, tables[1]);
                if (first == 0) {
                    qlStoreHost16(e.thirdTableArea, 1);
                    qlStoreHost16(e.thirdTableArea + 2, 1);
                    for (int c = 0; c < 2; ++c) {
                        // Each table is scrambled as a separate run from the same seed, and the
                        // two leading halfwords are left out. The tables then lie at offsets 4 and
                        // 4100.
                        ScrambleStyleData(tables[c], 4096, seed::kStoredForm, kQlHostIsLittleEndian);
                        std::memcpy(e.thirdTableArea + 4 + 4096 * c, tables[c], 4096);
                    }
                }
            } else {
                uint8_t halves[2][kLuckyHalfSize];
                first = get(ref, 0x40001022, 0, kLuckyHalfSize, halves[0]);
                if (first == 0)
                    first = get(ref, 0x4000102A, 0, kLuckyHalfSize, halves[1]);
                if (first == 0) {
                    qlStoreHost16(e.firstTableArea, 1);
                    qlStoreHost16(e.firstTableArea + 2, 1);
                    std::memcpy(e.firstTableArea + 4, halves[0], kLuckyHalfSize);
                    std::memcpy(e.firstTableArea + 4 + kLuckyHalfSize, halves[1], kLuckyHalfSize);
                    // Converts in place from the first byte of the area, so the two halfwords and
                    // both halves must be stored before this call.
                    LooksetDataToCamera(dataKind::Id(dataKind::kLuckyTable, 0), e.firstTableArea, kLuckyTableSize);
                }
            }
        }
    }
    auto terminate = reinterpret_cast<TerminateFn>(parser.GetFunction("KzsCfpTerminate"));
    if (terminate == nullptr)
        return kMissing;
    const int32_t ended = terminate();
    // An earlier error takes precedence over the result of terminate.
    return first != 0 ? first : ended;
}

}  // namespace devlibb

// Parameter value files: small big-endian files that carry one item (a tone curve or a
// white-balance record), the whole-set ParamStream, or a Lookset style.
#include <cstring>

#include "LbParamApi.h"
#include "LbParamSet.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "LooksetByteOrder.h"
#include "ParamCarriers.h"

namespace devlibb {
namespace {

constexpr uint32_t kLooksetFile = 0x1022;
constexpr uint32_t kToneCurveKinds[] = {0x5013, 0x5016, 0x5017};
constexpr uint32_t kWhiteBalanceFile = 0x7018;
constexpr uint32_t kParamStreamFile = 0x7021;
constexpr int32_t kCannotOpen = kLibraryBase | 0xA3;

bool IsToneCurveKind(uint32_t kind)
{
    for (uint32_t k : kToneCurveKinds)
        if (k == kind)
            return true;
    return false;
}

// Reads and writes on the open stream; the first failing status ends the worker.
struct FileWords {
    qllStream* stream;
    qllStatus status = 0;

    bool Read(void* data, uint32_t length)
    {
        qlReadExact(stream, data, length, 0, &status);
        return status == 0;
    }
    bool Word(uint32_t* value)
    {
        uint8_t w[4];
        if (!Read(w, 4))
            return false;
        *value = qlLoadBE32(w);
        return true;
    }
    bool Half(uint16_t* value)
    {
        uint8_t w[2];
        if (!Read(w, 2))
            return false;
        *value = qlLoadBE16(w);
        return true;
    }
    bool Write(const void* data, uint32_t length)
    {
        qlWriteExact(stream, data, length, 0, &status);
        return status == 0;
    }
    bool PutWord(uint32_t value)
    {
        uint8_t w[4];
        qlStoreBE32(w, value);
        return Write(w, 4);
    }
    bool PutHalf(uint16_t value)
    {
        uint8_t w[2];
        qlStoreBE16(w, value);
        return Write(w, 2);
    }
};

// The codes of the parameter interface already carry the prefix; the workers' own do not.
int32_t Plain(int32_t code) { return code & ~kLibraryBase; }

// The carrier's leading version word: 0 when it is the expected one.
int32_t CheckVersion(FileWords& f, uint32_t expected)
{
    uint32_t version = 0;
    if (!f.Word(&version))
        return f.status;
    return version == expected ? 0 : kCarrierMismatch;
}

int32_t ReadToneCurveV1(FileWords& f, qlDevT_RAWObject* o)
{
    if (int32_t s = CheckVersion(f, 1); s != 0)
        return s;
    uint16_t values[24];
    for (uint16_t& v : values) {
        uint32_t word = 0;
        if (!f.Word(&word))
            return f.status;
        v = uint16_t(word);
    }
    return Plain(SetParamValue(o, 0x5013, reinterpret_cast<intptr_t>(values)));
}

int32_t ReadToneCurveV2(FileWords& f, qlDevT_RAWObject* o)
{
    if (int32_t s = CheckVersion(f, 2); s != 0)
        return s;
    qlDevT_ToneCurve12 curves[3];
    for (qlDevT_ToneCurve12& c : curves) {
        if (!f.Half(&c.count))
            return f.status;
        for (uint16_t& v : c.points)
            if (!f.Half(&v))
                return f.status;
        // A curve has at most twelve points; a larger count is a damaged file.
        if (c.count > 12)
            return kCarrierMismatch;
    }
    return Plain(SetParamValue(o, 0x5016, reinterpret_cast<intptr_t>(curves)));
}

int32_t WriteToneCurveV1(FileWords& f, qlDevT_RAWObject* o)
{
    uint16_t values[24];
    if (int32_t s = GetParamValue(o, kKindReflected, 0x5013, values); s != 0)
        return Plain(s);
    if (!f.PutWord(1))
        return f.status;
    for (uint16_t v : values)
        if (!f.PutWord(v))
            return f.status;
    return kOk;
}

int32_t WriteToneCurveV2(FileWords& f, qlDevT_RAWObject* o)
{
    qlDevT_ToneCurve12 curves[3];
    if (int32_t s = GetParamValue(o, kKindReflected, 0x5016, curves); s != 0)
        return Plain(s);
    if (!f.PutWord(2))
        return f.status;
    for (const qlDevT_ToneCurve12& c : curves) {
        if (!f.PutHalf(c.count))
            return f.status;
        for (uint32_t i = 0; i < 24; ++i)
            if (!f.PutHalf(i / 2 < c.count ? c.points[i] : 0))
                return f.status;
    }
    return kOk;
}

int32_t ToneCurveFile(FileWords& f, qlDevT_RAWObject* o, bool write)
{
    if (o->family == 2)
        return write ? WriteToneCurveV1(f, o) : ReadToneCurveV1(f, o);
    if (o->family == 4)
        return write ? WriteToneCurveV2(f, o) : ReadToneCurveV2(f, o);
    return kNotSupported;
}

// The white-balance file's version: > 0 a version, 0 nothing to do (success), -1 not supported.
// The reader expects exactly the version the writer gives the object, so that a file written
// for a model reads back there and a file of a version the reader does not know is refused
// rather than silently ignored.
int32_t WhiteBalanceVersion(const qlDevT_RAWObject& o)
{
    switch (o.family) {
    case 2: return 1;
    case 4: return o.subGeneration == 0 ? 2 : o.subGeneration == 1 ? 3 : 0;
    case 7:
        switch (o.modelId) {
        case 0x80000232u: return 4;
        case 0x80000169u: return 5;
        case 0x80000190u: return 6;
        case 0x80000215u: return 7;
        case 0x80000176u:
        case 0x80000254u:
        case 0x80000213u:
        case 0x80000234u: return -1;
        default: return 0;
        }
    default: return -1;
    }
}

int32_t WhiteBalanceFile(FileWords& f, qlDevT_RAWObject* o, bool write)
{
    const int32_t version = WhiteBalanceVersion(*o);
    if (version < 0)
        return kNotSupported;
    if (version == 0)
        return kOk;
    uint8_t record[512] = {};
    if (write) {
        if (int32_t s = GetParamValue(o, kKindReflected, 0x7018, record); s != 0)
            return Plain(s);
        if (!f.PutWord(uint32_t(version)) || !f.Write(record, sizeof record))
            return f.status;
        return kOk;
    }
    uint32_t stored = 0;
    if (!f.Word(&stored))
        return f.status;
    if (stored != uint32_t(version))
        return kCarrierMismatch;
    if (!f.Read(record, sizeof record))
        return f.status;
    return Plain(SetParamValue(o, 0x7018, reinterpret_cast<intptr_t>(record)));
}

int32_t RunFile(qllStream* file, uint32_t kind, qlDevT_RAWObject* o, bool write)
{
    if (o == nullptr || file == nullptr)
        return kBadValue;
    if (file->open == nullptr || file->close == nullptr || (write ? file->write == nullptr : file->read == nullptr))
        return kErrNullArgument;
    qllStatus status = 0;
    file->open(file->context, write ? QLL_OPEN_WRITE : QLL_OPEN_READ, &status);
    if (status != 0)
        return kCannotOpen;
    FileWords f{file};
    int32_t result;
    if (kind == kLooksetFile)
        result = write ? kNotSupported : ReadLooksetFile(file, o);
    else if (IsToneCurveKind(kind))
        result = ToneCurveFile(f, o, write);
    else if (kind == kWhiteBalanceFile)
        result = WhiteBalanceFile(f, o, write);
    else if (kind == kParamStreamFile)
        result = write ? WriteParamStream(o, file) : ReadParamStream(file, o);
    else
        result = kNotSupported;
    qllStatus closed = 0;
    file->close(file->context, &closed);
    return Prefixed(result != 0 ? result : closed);
}

}  // namespace

int32_t ReadParamValueFile(qllStream* file, uint32_t kind, qlDevT_RAWObject* object)
{
    return RunFile(file, kind, object, false);
}

int32_t WriteParamValueFile(qlDevT_RAWObject* object, uint32_t kind, qllStream* file)
{
    return RunFile(file, kind, object, true);
}

}  // namespace devlibb

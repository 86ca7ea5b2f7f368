// Which line's parse library reads a file. The remembered model id of the last parse picks the
// line tried first; the model id a library reports can send the file on to the other line.
#include <cstring>

#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlLineTables.h"
#include "ihlParseSteps.h"
#include "ihlPropertyRecord.h"
#include "ihlStreamAccess.h"

namespace ihl {

namespace {

constexpr int32_t kVeyraModelId = static_cast<int32_t>(0x80000000);
constexpr const char* kUtilitiesName = "Orvan Utilities";

// Whether a nameless id may be settled from the model name's beginning; applied after a parse by
// the second line, skipped after one by the first.
enum class VeyraRule { Apply, Skip };

// The slot is called without a null check, so callers ask hasParse for the same line first.
int32_t callParse(LineOrderCall& call, Line line)
{
    auto parse = SlotOf<ParseThumbnailFileStreamEx2Fn>(line, kSlotParseThumbnailFileStreamEx2);
    const ParseTargets& r = call.records;
    const PropertyStreams& s = call.streams;
    return parse(call.stream, 0, r.view, r.fullView, r.movie, r.picture, r.shooting, s.stream[0], s.stream[1],
                 s.stream[2], s.stream[3]);
}

bool hasParse(Line line)
{
    return SlotOf<ParseThumbnailFileStreamEx2Fn>(line, kSlotParseThumbnailFileStreamEx2) != nullptr;
}

// Both lines write their properties into the same four streams, so what one parse left must go
// before the other line parses.
int32_t emptyStreams(LineOrderCall& call)
{
    for (qllStream* stream : call.streams.stream) {
        if (qllStatus status = StreamEmpty(stream); status != 0)
            return status;
    }
    return 0;
}

const char* fullViewName(const LineOrderCall& call)
{
    return call.records.fullView->view.modelName;
}

// The model id from the file's own record 58, else from the model-id table; written into the
// object as property 58 and as its model id.
int32_t settleModelId(LineOrderCall& call, VeyraRule veyra)
{
    int32_t modelId = 0;
    std::vector<uint8_t> third;
    if (call.streams.stream[2] != nullptr) {
        if (qllStatus status = StreamContent(call.streams.stream[2], third); status != 0)
            return status;
    }
    // A record too short for a 32-bit id counts as absent, and an id of 0 does too: both fall
    // through to the lookup by name.
    const uint8_t* record = FindRecord(third.data(), static_cast<uint32_t>(third.size()), IHL_PROP_MODEL_ID);
    if (record != nullptr && LoadValue<uint32_t>(record + 2) >= sizeof(int32_t))
        modelId = LoadValue<int32_t>(record + QL_PROPERTY_HEADER_SIZE);
    if (modelId == 0)
        modelId = ModelIdOfName(fullViewName(call));
    if (veyra == VeyraRule::Apply && modelId == 0 && NameBeginsWith(fullViewName(call), "Orvan Veyra"))
        modelId = kVeyraModelId;
    SetCachedValue(call.object, IHL_PROP_MODEL_ID, &modelId, sizeof modelId);
    call.object.modelIdValue = modelId;
    return 0;
}

bool ofSecondLine(const LineOrderCall& call)
{
    return IsSecondLine(call.object.modelIdValue, fullViewName(call));
}

// Whether the first line succeeded matters just for the error when the second is not bound: a file
// it could read gives IHL_ERR_NOT_BOUND, otherwise the code is 0x0400002C, whose low half is 44
// and so means not recognised.
int32_t secondLineAfterFirst(LineOrderCall& call, bool firstSucceeded)
{
    if (!hasParse(Line::Second))
        return firstSucceeded ? IHL_ERR_NOT_BOUND : 0x0400002C;
    if (int32_t status = callParse(call, Line::Second); status != 0)
        return status;
    // An id that is already set is kept and merely checked against the line. With 0 it is settled
    // anew from the second line's records, and a file still without an id is accepted.
    if (call.object.modelIdValue != 0)
        return ofSecondLine(call) ? 0 : IHL_ERR_NOT_BOUND;
    if (int32_t status = settleModelId(call, VeyraRule::Apply); status != 0)
        return status;
    return call.object.modelIdValue != 0 && !ofSecondLine(call) ? IHL_ERR_NOT_BOUND : 0;
}

int32_t firstLineFirst(LineOrderCall& call)
{
    if (!hasParse(Line::First))
        return secondLineAfterFirst(call, false);
    const int32_t status = callParse(call, Line::First);
    if (status == 0) {
        if (int32_t settled = settleModelId(call, VeyraRule::Skip); settled != 0)
            return settled;
        // Under the conversion rules the model name can send a file on even when its id is 0;
        // under the other rules an id of 0 keeps it with the first line.
        const bool handOn = call.rules == ParseRules::Conversion
                                ? ofSecondLine(call)
                                : call.object.modelIdValue != 0 && ofSecondLine(call);
        if (!handOn)
            return 0;
        if (int32_t emptied = emptyStreams(call); emptied != 0)
            return emptied;
        return secondLineAfterFirst(call, true);
    }
    // Emptied so that a further attempt with the same streams, such as the one on the main stream
    // in RunLineOrder, does not find remains of this parse.
    if (IsNotRecognised(status)) {
        if (int32_t emptied = emptyStreams(call); emptied != 0)
            return emptied;
    }
    return status;
}

int32_t secondLineFirst(LineOrderCall& call)
{
    bool secondSucceeded = false;
    if (hasParse(Line::Second)) {
        const int32_t status = callParse(call, Line::Second);
        if (status == 0) {
            secondSucceeded = true;
            if (int32_t settled = settleModelId(call, VeyraRule::Apply); settled != 0)
                return settled;
            const int32_t modelId = call.object.modelIdValue;
            // The conversion rules demand a positive match with the second line. The others also
            // accept an unknown id, but turn away files whose model name begins with the utilities
            // name, so that the first line reads them.
            const bool accepted = call.rules == ParseRules::Conversion
                                      ? ofSecondLine(call)
                                      : (modelId == 0 || ofSecondLine(call)) &&
                                            !NameBeginsWith(call.records.view->modelName, kUtilitiesName);
            if (accepted)
                return 0;
        }
        // Reached after a failed parse as well as a rejected one; in both cases the first line
        // starts with empty streams.
        if (int32_t emptied = emptyStreams(call); emptied != 0)
            return emptied;
    }
    if (!hasParse(Line::First))
        return secondSucceeded ? IHL_ERR_NOT_BOUND : 0x0400002C;
    if (int32_t status = callParse(call, Line::First); status != 0)
        return status;
    // The id from a rejected second-line parse must not outlive it, even if settling the new one
    // fails before it writes a value.
    call.object.modelIdValue = 0;
    if (int32_t settled = settleModelId(call, VeyraRule::Skip); settled != 0)
        return settled;
    return call.object.modelIdValue == 0 || !ofSecondLine(call) ? 0 : IHL_ERR_NOT_BOUND;
}

int32_t runOrder(LineOrderCall& call)
{
    return IsSecondLineModel(RememberedModelId(call.rules)) ? secondLineFirst(call) : firstLineFirst(call);
}

}  // namespace

bool IsNotRecognised(int32_t status)
{
    // The low 16 bits carry the reason and the upper ones are ignored, so 44 and 0x0400002C both
    // match.
    return status != 0 && (status & 0xFFFF) == 44;
}

int32_t RunLineOrder(LineOrderCall& call)
{
    int32_t status = runOrder(call);
    ImageObject& object = call.object;
    const bool companionChosen = object.companionFirst == 1 && call.stream == object.companion;
    if (IsNotRecognised(status) && companionChosen && object.main != nullptr) {
        // The flag is lowered before the retry on the main stream and stays lowered if that
        // succeeds. If it fails, the flag is restored and the caller gets the companion's status,
        // not that of the retry.
        object.companionFirst = 0;
        LineOrderCall onMain{object, object.main, call.records, call.streams, call.rules};
        if (runOrder(onMain) == 0)
            return 0;
        object.companionFirst = 1;
    }
    return status;
}

}  // namespace ihl

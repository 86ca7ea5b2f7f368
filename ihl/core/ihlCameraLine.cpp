/*
 * Decides from an image's model id and model name which of two camera lines handles it, and
 * whether the maker's cameras took it at all. The id is tested first and the name can only add to
 * the second line, never take an image out of it. One path reads the id as a property and another
 * uses only what the image object has cached; both end in the same rule. Names are handled as
 * fields of at most 32 bytes that may lack a terminator.
 */
#include "ihlCameraLine.h"

#include <algorithm>
#include <cstring>

#include "ihlImageHandling.h"
#include "ihlProperties.h"
#include "ihlPropertyRecord.h"

namespace ihl {

namespace {

constexpr uint32_t kModelNameSize = 32;

struct ModelRow {
    const char* name;
    int32_t id;
};

// The maker's cameras: five of the second line, then ten of the first.
const ModelRow kModels[] = {
    {"Orvan Veyra 1Ds", static_cast<int32_t>(0x80000168)},
    {"Orvan Veyra 1D", static_cast<int32_t>(0x80000167)},
    {"Orvan Veyra 10", 0x01668000},
    {"Orvan Veyra Pro", static_cast<int32_t>(0x80000001)},
    {"Orvan Veyra 2", 0x01140000},
    {"Orvan Lumo 310", 0x01310000},
    {"Orvan Lumo 210", 0x01210000},
    {"Orvan Lumo 110", 0x01110000},
    {"Orvan Lumo 120", 0x01120000},
    {"Orvan Lumo S", 0x7FFF0000},
    {"Orvan Lumo S2", 0x7FFF0000},
    {"Orvan Lumo 190", 0x01190000},
    {"Orvan Lumo 100", 0x01100000},
    {"Orvan Lumo 404", 0x04040000},
    {"Orvan Lumo 301", 0x03010000},
};

struct PreviewRow {
    int32_t id;
    uint16_t width;
    uint16_t height;
};

// Looked up by id alone. Some ids here have no row among the names, such as 0x01290000, and some
// named models have no preview, such as 0x80000168.
const PreviewRow kPreviews[] = {
    {0x01140000, 1440, 960},
    {static_cast<int32_t>(0x80000001), 288, 192},
    {static_cast<int32_t>(0x80000167), 288, 192},
    {0x01668000, 2048, 1360},
    {0x01100000, 640, 480},
    {0x01110000, 640, 480},
    {0x01120000, 640, 480},
    {0x01190000, 640, 480},
    {0x01210000, 640, 480},
    {0x01290000, 640, 480},
    {0x01310000, 640, 480},
    {0x01370000, 640, 480},
    {0x03010000, 640, 480},
    {0x04040000, 640, 480},
    {static_cast<int32_t>(0x80000170), 640, 480},
};

constexpr const char* kSecondLineFamily = "Orvan Veyra";
// The trailing space keeps a longer word that merely starts with the same letters from matching.
constexpr const char* kMakerWord = "Orvan ";
// An array rather than a pointer, so that sizeof counts the text with its terminator, 6 bytes.
constexpr const char kMakerName[] = "Orvan";

const char* cachedModelName(const ImageObject& object)
{
    // An id of 0 marks an empty cache entry. The empty string stands in for it, so the name tests
    // simply fail.
    return object.modelName.id != 0 ? reinterpret_cast<const char*>(object.modelName.data) : "";
}

Line lineOf(int32_t modelId, const char* modelName)
{
    return IsSecondLine(modelId, modelName) ? Line::Second : Line::First;
}

}  // namespace

int32_t ModelIdOfName(const char* modelName)
{
    if (modelName == nullptr)
        return 0;
    const size_t length = strnlen(modelName, kModelNameSize);
    for (const ModelRow& row : kModels) {
        // Lengths are compared first, so the 14 characters of "Orvan Veyra 1D" cannot match the
        // row ending in "1Ds", and the order of the rows does not matter.
        if (std::strlen(row.name) == length && std::memcmp(row.name, modelName, length) == 0)
            return row.id;
    }
    return 0;
}

bool PreviewSizeOf(int32_t modelId, uint16_t* width, uint16_t* height)
{
    for (const PreviewRow& row : kPreviews) {
        if (row.id == modelId) {
            *width = row.width;
            *height = row.height;
            return true;
        }
    }
    return false;
}

bool IsSecondLineModel(int32_t modelId)
{
    return modelId < 0 || modelId == 0x01140000 || modelId == 0x01668000;
}

bool NameBeginsWith(const char* modelName, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    // The name must hold at least as many characters as the prefix before memcmp runs, which keeps
    // the comparison within the name. A null name gives false.
    return modelName != nullptr && length <= kModelNameSize && strnlen(modelName, kModelNameSize) >= length &&
           std::memcmp(modelName, prefix, length) == 0;
}

bool IsSecondLine(int32_t modelId, const char* modelName)
{
    return IsSecondLineModel(modelId) || NameBeginsWith(modelName, kSecondLineFamily);
}

Line LineOf(ImageObject& object)
{
    PropertyAnswer answer;
    const int32_t status = ReadProperty(object, IHL_PROP_MODEL_ID, answer);
    if (status != 0 && status != IHL_ERR_NOT_FOUND)
        return Line::First;
    // A file without a model id counts as id 0, which leaves the decision to the name.
    const int32_t modelId = status == 0 ? static_cast<int32_t>(answer.U32(0)) : 0;
    return lineOf(modelId, cachedModelName(object));
}

Line LineOfCached(const ImageObject& object)
{
    // Nothing is read from the file here; an id that is not cached counts as 0.
    const int32_t modelId = object.modelId.id != 0 ? LoadValue<int32_t>(object.modelId.data) : 0;
    return lineOf(modelId, cachedModelName(object));
}

uint32_t SourceKindOf(ImageObject& object)
{
    if (LineOf(object) == Line::Second)
        return 1;
    PropertyAnswer modelId;
    // Without a readable id the answer is 0, even if the name would have matched.
    if (ReadProperty(object, IHL_PROP_MODEL_ID, modelId) != 0)
        return 0;
    // One byte more than is ever copied, so the name stays terminated even when all 32 bytes are
    // used.
    char name[kModelNameSize + 1] = {};
    PropertyAnswer modelName;
    if (ReadProperty(object, IHL_PROP_MODEL_NAME, modelName) == 0)
        std::memcpy(name, modelName.Data(), std::min<uint32_t>(modelName.DataSize(), kModelNameSize));
    const int32_t id = static_cast<int32_t>(modelId.U32(0));
    // Any id other than 0 is enough; the name matters only when the id is 0.
    const bool makerCamera = IsSecondLine(id, name) || id != 0 || NameBeginsWith(name, kMakerWord);
    return makerCamera ? 2 : 0;
}

int32_t MakerNameCheck(ImageObject& object, bool* isMaker)
{
    *isMaker = false;
    PropertyAnswer maker;
    if (int32_t status = ReadProperty(object, IHL_PROP_MAKER, maker); status != 0)
        return status;
    // The text starts 4 bytes into the data; it is compared with its terminator, and only as
    // far as the record really holds bytes.
    constexpr uint32_t kTextOffset = 4;
    // The smaller of the claimed length and the bytes present counts. The test needs 4 + 6 = 10 of
    // them; a shorter record is no error but simply not the maker's.
    const uint32_t held = std::min(maker.Length(), maker.DataSize());
    *isMaker = held >= kTextOffset + sizeof kMakerName &&
               std::memcmp(maker.Data() + kTextOffset, kMakerName, sizeof kMakerName) == 0;
    return 0;
}

}  // namespace ihl

// The exports of proptextA: record size, builder and setter, display settings, text getters and
// the shooting-parameter and image-size texts, and the input slots of the older interface.
#include "bundle/BundleExport.h"
#include "paDisplayRows.h"
#include "paImageProp.h"
#include "paImagePropBuilder.h"
#include "paImagePropSetter.h"
#include "paInputSlots.h"
#include "paSlotBuilder.h"
#include "paItems.h"
#include "paLocalizedText.h"
#include "ptDisplayExports.h"
#include "ptExportMacros.h"
#include "ptItemExports.h"
#include "ptSlotExports.h"

using pta::displaySettings;
using pta::imageItems;
using pta::lookupLocalizedText;

// The builder answers -1 for any smaller size, so callers must allocate at least this many bytes.
PANOQUILT_EXPORT int32_t HqvGetImagePropSize()
{
    return pta::kImagePropSize;
}

// Same number as HqvGetImagePropSize, because both families of names share one record layout.
PANOQUILT_EXPORT int32_t GMRGetImagePropSize()
{
    return pta::kImagePropSize;
}

PANOQUILT_EXPORT int32_t HqvMakeImageProp2(PT_MAKE_IMAGE_PROP2_PARAMETERS)
{
    // record and size are among the names that the parameter macro brings in. makeImageProp checks
    // both and answers -1 for a null or short record.
    return pta::makeImageProp(PT_MAKE_IMAGE_PROP2_INPUT, record, size);
}

PANOQUILT_EXPORT int32_t GMRMakeImageProp(void* record)
{
    // No size is passed, so the buffer must already be large enough for a whole HqvImageProp.
    return pta::makeImagePropFromSlots(static_cast<pta::HqvImageProp*>(record));
}

PANOQUILT_EXPORT int32_t HqvSetImageProp2(const void* record)
{
    // Must come before the dereference below, because setImageProp takes a reference and cannot be
    // given null.
    if (record == nullptr)
        return -1;
    return pta::setImageProp(*static_cast<const pta::HqvImageProp*>(record));
}

PANOQUILT_EXPORT int32_t GMRSetImageProp(const void* record)
{
    // Goes through the other export and so keeps its null check and its -1.
    return HqvSetImageProp2(record);
}

PANOQUILT_EXPORT int32_t GMRSetShootingPrm(const uint8_t* record)
{
    return pta::setShootingParameters(record);
}

PANOQUILT_EXPORT int32_t HqvGetStrShootingPrmVal(int32_t index, char* text, int32_t size)
{
    // This export and the GMR one below share one implementation, so a change to it alters both.
    return pta::shootingParameterValue(index, text, size);
}

PANOQUILT_EXPORT int32_t GMRGetStrShootingPrmVal(int32_t index, char* text, int32_t size)
{
    return pta::shootingParameterValue(index, text, size);
}

PANOQUILT_EXPORT int32_t GMRGetStrImageSize(uint32_t code, char* text, int32_t size)
{
    return pta::imageSizeText(code, text, size);
}

// These macros expand to further exports, bound to the shared item table, display table and
// property slots.
PT_IMAGE_ITEM_EXPORTS(imageItems(), pta::imageItemValue, lookupLocalizedText)
PT_DISPLAY_SETTING_EXPORTS(displaySettings(), lookupLocalizedText)
PT_INPUT_SLOT_EXPORTS(pta::propertySlots())

// The exports of proptextB: record size, builder and setter, display settings and text getters.
#include "bundle/BundleExport.h"
#include "pbDisplayRows.h"
#include "pbImageProp.h"
#include "pbImagePropBuilder.h"
#include "pbImagePropSetter.h"
#include "pbItems.h"
#include "pbLocalizedText.h"
#include "ptExportMacros.h"

using ptb::displaySettings;
using ptb::imageItems;
using ptb::lookupLocalizedText;

PANOQUILT_EXPORT int32_t HqvGetImagePropSize()
{
    return ptb::kImagePropSize;
}

PANOQUILT_EXPORT int32_t GMRGetImagePropSize()
{
    return ptb::kImagePropSize;
}

PANOQUILT_EXPORT int32_t HqvMakeImageProp2(PT_MAKE_IMAGE_PROP2_PARAMETERS)
{
    return ptb::makeImageProp(PT_MAKE_IMAGE_PROP2_INPUT, record, size);
}

PANOQUILT_EXPORT int32_t HqvSetImageProp2(const void* record)
{
    if (record == nullptr)
        return -1;
    return ptb::setImageProp(*static_cast<const ptb::HqvImageProp*>(record));
}

PANOQUILT_EXPORT int32_t GMRSetImageProp(const void* record)
{
    return HqvSetImageProp2(record);
}

#include "ptItemExports.h"

PT_IMAGE_ITEM_EXPORTS(imageItems(), ptb::imageItemValue, lookupLocalizedText)

#include "ptDisplayExports.h"

PT_DISPLAY_SETTING_EXPORTS(displaySettings(), lookupLocalizedText)

// The exports of proptextB: record sizes, builders and setters (current and older), display
// settings, text getters, shooting-parameter texts and the input slots of the older interface.
#include "bundle/BundleExport.h"
#include "pbDisplayRows.h"
#include "pbImageProp.h"
#include "pbImagePropBuilder.h"
#include "pbImagePropSetter.h"
#include "pbInputSlots.h"
#include "pbItems.h"
#include "pbLocalizedText.h"
#include "pbOldImagePropSetter.h"
#include "pbOldItems.h"
#include "pbOldStreamBuilders.h"
#include "pbShootingParameters.h"
#include "pbSlotBuilders.h"
#include "ptExportMacros.h"
#include "ptItemExports.h"
#include "ptDisplayExports.h"
#include "ptSlotExports.h"

using ptb::displaySettings;
using ptb::imageItems;
using ptb::lookupLocalizedText;

// Gives the size that a caller must allocate for the record. GMRGetImagePropSize returns the same
// constant because both interfaces work on ptb::HqvImageProp.
PANOQUILT_EXPORT int32_t HqvGetImagePropSize()
{
    return ptb::kImagePropSize;
}

PANOQUILT_EXPORT int32_t GMRGetImagePropSize()
{
    return ptb::kImagePropSize;
}

// The macros supply both the parameter list and the builder input made from it; record and size
// are named in that list, too.
PANOQUILT_EXPORT int32_t HqvMakeImageProp2(PT_MAKE_IMAGE_PROP2_PARAMETERS)
{
    return ptb::makeImageProp(PT_MAKE_IMAGE_PROP2_INPUT, record, size);
}

// The null test must precede the cast, since the setter takes a reference. The pointer is
// otherwise taken at its word: it must point to a full ptb::HqvImageProp, not to the old or the
// simple record.
PANOQUILT_EXPORT int32_t HqvSetImageProp2(const void* record)
{
    if (record == nullptr)
        return -1;
    return ptb::setImageProp(*static_cast<const ptb::HqvImageProp*>(record));
}

// Forwards because the record type is shared, so a record built from slots and one built by
// HqvMakeImageProp2 can be set through either name.
PANOQUILT_EXPORT int32_t GMRSetImageProp(const void* record)
{
    return HqvSetImageProp2(record);
}

PANOQUILT_EXPORT int32_t GMRGetSimpleImagePropSize()
{
    return ptb::kSimpleImagePropSize;
}

// Takes its input from the slots, not from arguments, so the properties of the image must be
// stored before this call.
PANOQUILT_EXPORT int32_t GMRMakeImageProp(void* record)
{
    return ptb::makeImagePropFromSlots(static_cast<ptb::HqvImageProp*>(record));
}

PANOQUILT_EXPORT int32_t GMRMakeSimpleImageProp(void* record)
{
    return ptb::makeSimpleImagePropFromSlots(static_cast<ptb::HqvSimpleImageProp*>(record));
}

// The simple record has no movie input, so that pointer is null. In the braces, the text takes the
// second of the three file texts and the time the first of the two file times, while the lengths
// and file words are 0. The order follows the file parameters of HqvMakeImageProp and must be
// kept.
PANOQUILT_EXPORT int32_t HqvMakeSimpleImageProp(const qlBasePictureProperties* picture,
                                                const qlBaseShootingProperties* shooting,
                                                const qlBaseViewProperties* view,
                                                const qlBaseFullViewProperties* fullView, qllStream* stream6,
                                                qllStream* stream7, qllStream* stream8, qllStream* stream9,
                                                const char* text, int32_t time, void* record, uint32_t size)
{
    const pt::BuilderInput in{picture, shooting, view, fullView, nullptr, {stream6, stream7, stream8, stream9},
                              {{nullptr, text, nullptr}, {time, 0}, 0, 0, 0, 0}};
    return ptb::makeSimpleImageProp(in, static_cast<ptb::HqvSimpleImageProp*>(record), size);
}

// PT_MAKE_IMAGE_PROP2_INPUT picks up these parameters by name, so they cannot be renamed here
// alone. No size is passed, so the caller must provide room for a whole ptb::HqvOldImageProp.
PANOQUILT_EXPORT int32_t HqvMakeImageProp(const qlBasePictureProperties* picture,
                                          const qlBaseShootingProperties* shooting, const qlBaseViewProperties* view,
                                          const qlBaseFullViewProperties* fullView, const qlBaseMovieProperties* movie,
                                          qllStream* stream6, qllStream* stream7, qllStream* stream8,
                                          qllStream* stream9, const char* fileText0, const char* fileText1,
                                          const char* fileText2, int32_t fileTime0, int32_t fileTime1,
                                          uint32_t stillLength, uint32_t movieLength, uint32_t fileWord7,
                                          uint32_t fileWord8, void* record)
{
    return ptb::makeOldImageProp(PT_MAKE_IMAGE_PROP2_INPUT, static_cast<ptb::HqvOldImageProp*>(record));
}

// Expects the old record layout, which is not interchangeable with the one HqvSetImageProp2 takes.
// The three getters that follow read oldImageItems(), a separate table from imageItems(), so their
// indexes belong to the old items only.
PANOQUILT_EXPORT int32_t HqvSetImageProp(const void* record)
{
    if (record == nullptr)
        return -1;
    return ptb::setOldImageProp(*static_cast<const ptb::HqvOldImageProp*>(record));
}

PANOQUILT_EXPORT int32_t HqvGetStrImageProp(int32_t index, char* text, int32_t size)
{
    return ptb::oldImageItems().nameText(index, text, size, lookupLocalizedText);
}

PANOQUILT_EXPORT int32_t HqvGetStrImagePropVal(int32_t index, char* text, int32_t size)
{
    return ptb::oldImageItems().valueText(index, text, size, lookupLocalizedText);
}

PANOQUILT_EXPORT int32_t HqvGetStrImagePropUnit(int32_t index, char* text, int32_t size)
{
    return ptb::oldImageItems().unitText(index, text, size, lookupLocalizedText);
}

// Returns -1 for null before the record is turned into a reference; the values are then read
// through HqvGetStrSimpleImageProp.
PANOQUILT_EXPORT int32_t HqvSetSimpleImageProp(const void* record)
{
    if (record == nullptr)
        return -1;
    return ptb::setSimpleImageProp(*static_cast<const ptb::HqvSimpleImageProp*>(record));
}

PANOQUILT_EXPORT int32_t GMRSetSimpleImageProp(const void* record)
{
    return HqvSetSimpleImageProp(record);
}

PANOQUILT_EXPORT int32_t HqvGetStrSimpleImageProp(int32_t index, char* text, int32_t size)
{
    return ptb::simpleItems().valueText(index, text, size, lookupLocalizedText);
}

PANOQUILT_EXPORT int32_t GMRGetStrSimpleImageProp(int32_t index, char* text, int32_t size)
{
    return HqvGetStrSimpleImageProp(index, text, size);
}

// Gives the first index for a loop over the simple items; GMRGetSimpleImagePropEnd takes the other
// bound from the table itself, so it follows any change in the number of items.
PANOQUILT_EXPORT int32_t GMRGetSimpleImagePropStart()
{
    return 0;
}

PANOQUILT_EXPORT int32_t GMRGetSimpleImagePropEnd()
{
    return ptb::simpleItems().last();
}

// Passes the pointer on without a null test, unlike the image setters above.
PANOQUILT_EXPORT int32_t HqvSetShootingPrm(const uint8_t* record)
{
    return ptb::setShootingParameters(record);
}

// Does not forward to HqvSetShootingPrm, because the older record is read by a setter of its own.
// A caller must therefore pair each record with the matching function.
PANOQUILT_EXPORT int32_t GMRSetShootingPrm(const uint8_t* record)
{
    return ptb::setOlderShootingParameters(record);
}

// Stores into the camera-setting slots, which are separate from the property slots. The id is
// reinterpreted as unsigned, so -1 asks for slot 0xFFFFFFFF.
PANOQUILT_EXPORT int32_t GMRSetCamSetting(int32_t id, const uint32_t* size, const void* value)
{
    return ptb::cameraSettingSlots().store(static_cast<uint32_t>(id), size, value);
}

// This getter and the next two take the same index and return the name, value and unit of one
// shooting item.
PANOQUILT_EXPORT int32_t HqvGetStrShootingPrm(int32_t index, char* text, int32_t size)
{
    return ptb::shootingItems().nameText(index, text, size, lookupLocalizedText);
}

PANOQUILT_EXPORT int32_t HqvGetStrShootingPrmVal(int32_t index, char* text, int32_t size)
{
    return ptb::shootingItems().valueText(index, text, size, lookupLocalizedText);
}

PANOQUILT_EXPORT int32_t HqvGetStrShootingPrmUnit(int32_t index, char* text, int32_t size)
{
    return ptb::shootingItems().unitText(index, text, size, lookupLocalizedText);
}

// The three older getters forward, so both interfaces read the one shootingItems() table.
PANOQUILT_EXPORT int32_t GMRGetStrShootingPrm(int32_t index, char* text, int32_t size)
{
    return HqvGetStrShootingPrm(index, text, size);
}

PANOQUILT_EXPORT int32_t GMRGetStrShootingPrmVal(int32_t index, char* text, int32_t size)
{
    return HqvGetStrShootingPrmVal(index, text, size);
}

PANOQUILT_EXPORT int32_t GMRGetStrShootingPrmUnit(int32_t index, char* text, int32_t size)
{
    return HqvGetStrShootingPrmUnit(index, text, size);
}

// Translates a code directly, so no shooting record has to be set first.
PANOQUILT_EXPORT int32_t GMRGetStrImageSize(uint32_t code, char* text, int32_t size)
{
    return ptb::imageSizeText(code, text, size);
}

// These macros produce the remaining exports for the image items, display settings and property
// slots. The value getter is handed over separately from the item table, so image values go
// through ptb::imageItemValue.
PT_IMAGE_ITEM_EXPORTS(imageItems(), ptb::imageItemValue, lookupLocalizedText)
PT_DISPLAY_SETTING_EXPORTS(displaySettings(), lookupLocalizedText)
PT_INPUT_SLOT_EXPORTS(ptb::propertySlots())

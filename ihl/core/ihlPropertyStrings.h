// The shooting information of an image as lines of localized text, by the property-string
// library of its camera line: which items a client wants to see, the session that numbers an
// image's lines, and the text of all lines at once.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "ihlDevelopApi.h"
#include "ihlImageObject.h"

namespace ihl {

constexpr int kShowSettingCapacity = 250;

struct ShowSettingObject {
    uint32_t count;
    ihl_PropItemShowSetting entries[kShowSettingCapacity];
};

// The default object: the second line's items, then the first line's that the second lacks.
int32_t CreateShowSetting(ShowSettingObject** out);
ShowSettingObject* ShowSettingOfHandle(uintptr_t handle);
void DisposeShowSetting(ShowSettingObject* object);

int32_t StartSession(uint32_t user, ImageObject* image, const ShowSettingObject* settings,
                     const ihl_PropStrFileInfo* fileInfo, int32_t* first, int32_t* last);
int32_t SessionLine(int32_t item, int32_t* line, char* name, char* value, char* unit);
int32_t SessionPropertyId(int32_t item, int32_t* id);
void EndSession();
// A session on the image ends with the image.
void EndSessionOf(const ImageObject* image);

// Every line of the image, all items shown, as one text ended by zero bytes.
int32_t AllPropertyStrings(ImageObject& image, const ihl_PropStrFileInfo* fileInfo, std::vector<char>& text);

}  // namespace ihl

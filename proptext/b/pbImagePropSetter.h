// HqvSetImageProp2 of the second line: the items of every shown display group from one record.
#pragma once

#include <stdint.h>

#include "pbImageProp.h"

namespace ptb {

// What the value text of the lens-type item (67) composes beside its looked-up text.
struct LensTypeText {
    char raw[32];
    bool inParentheses;
    bool inBrackets;
};
LensTypeText& lensTypeText();

int32_t setImageProp(const HqvImageProp& record);

// The value text of an item, with the composed form of the lens-type item.
int32_t imageItemValue(int32_t index, char* buffer, int32_t size);

}  // namespace ptb

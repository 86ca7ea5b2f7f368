// Whether the line routines take their AVX2 loops. They are chosen at run time: on a processor
// with AVX2, unless the plain loops were asked for, which gives the same results sample for
// sample (so a develop can be compared both ways).
#pragma once

namespace p01 {

bool VkfPlay_WideLines();
// plain: the plain loops from now on, whatever the processor has.
void VkfPlay_SetPlainLines(bool plain);

}  // namespace p01

// The rating travels through the XMP component, whose road this library does not take yet; a
// rating is therefore not supported rather than guessed from the file.
#include "ihlXmpRating.h"

#include "ihlImageHandling.h"

namespace ihl {

int32_t ReadXmpRating(ImageObject&, PropertyAnswer&)
{
    return IHL_ERR_NOT_SUPPORTED;
}

int32_t WriteXmpRating(ImageObject&, uint32_t, const qlRuntimeTypeProperty*)
{
    return IHL_ERR_NOT_SUPPORTED;
}

}  // namespace ihl

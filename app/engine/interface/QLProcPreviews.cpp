// Whether the merge steps draw the panoramas they report, for a caller that shows none.
#include "interface/CurrentStitch.h"
#include "manager/CStitchManager.h"
#include "qlproc.h"

extern "C" int QLPROC_DrawMergePreviews(signed char chDraw)
{
    CStitchManager* stitch = CurrentStitch();
    if (!stitch || (chDraw != 0 && chDraw != 1))
        return QLPROC_ERR_ARGUMENT;
    stitch->State().drawStepPreviews = chDraw == 1;
    return QLPROC_OK;
}

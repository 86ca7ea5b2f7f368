// The save command's decisions that need no window, as pure functions over what the
// image model and the stitch bridge report, so that the dialogs can ask them and the
// tests can table them.
#pragma once

#include "SaveTypes.h"

namespace save {

struct SaveSizes {
    double saveWidth = 0, saveHeight = 0;  // the image model's saveImageSize
    double orgWidth = 0, orgHeight = 0;    // saveImageSizeOrg, the output size
    bool finalWiderThanHigh = true;        // the stitch bridge's answer
    int mergeDir = 0;                      // 3 is a full circle
};

enum class SizeVerdict {
    Proceed,
    Ask,     // ask messageKey with Yes and No: Yes saves, No shows the panel again
    Refuse,  // show the error alert with messageKey and end the command
};

struct SizeDecision {
    SizeVerdict verdict = SizeVerdict::Proceed;
    const char* messageKey = nullptr;
    bool wholeWidth = false;  // the final image takes the panorama's full width
};

// The refusals and questions a save meets before anything is rendered, in the order the
// command asks them; beyond the command's own rules, a picture beyond what its format
// can hold is refused with "#SaveErrors_ImageTooLarge".
SizeDecision DecideSaveSize(SaveType type, const SaveSizes& sizes);

// What follows a save. Only a saved file is offered: after a failed or cancelled save no
// notification is posted and no question asked.
struct AfterSave {
    bool postOpenDocumentsIB = false;  // before the question, whatever its answer
    bool askOpen = false;
    const char* questionKey = nullptr;     // "#WarningMsg_20004", Yes and No
    const char* openNotification = nullptr;  // posted on Yes
};
AfterSave DecideAfterSave(SaveType type, bool saved, bool hasSaveFolder);

}  // namespace save

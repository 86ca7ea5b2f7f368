// The colour stages as the pipelines build them. Each maker takes from the develop's geometry
// what the stage's constructor needs; most stages work on the processing layout with 32-bit
// samples, the output stage (a qlcOutputProc) on the processing layout with its width word
// tripled, 16-bit samples for output kind 7 and 8-bit ones otherwise, writing the columns of the
// output layout. A stage id answered with null here is not built, and a develop that needs it
// answers 7.
#include "develop/qlStageMakers.h"

qlStageMaker qlColourStageMaker(qlStageId id)
{
    switch (id) {
    default:
        return nullptr;
    }
}

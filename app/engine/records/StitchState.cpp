/*
 * Manages the quad table, whose slots must hold null or a new[] block, because FreeQuads releases
 * each with delete[].
 */
#include "records/StitchState.h"

#include <new>

StitchState::~StitchState() { FreeQuads(); }

bool StitchState::AllocateQuads(unsigned long slots)
{
    FreeQuads();
    ppPtSecImgPlace = new (std::nothrow) tagPOINT*[slots]();
    if (!ppPtSecImgPlace)
        return false;
    // Set only once the table exists, so a failed allocation leaves zero slots.
    quadSlots = slots;
    return true;
}

void StitchState::FreeQuads()
{
    if (ppPtSecImgPlace) {
        for (unsigned long i = 0; i < quadSlots; ++i)
            delete[] ppPtSecImgPlace[i];
        delete[] ppPtSecImgPlace;
    }
    ppPtSecImgPlace = nullptr;
    quadSlots = 0;
}

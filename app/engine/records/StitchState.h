// What the engine interface reports of the one stitch in progress: the grid, the
// caller's reduced images, the placement quads and the crop, cut positions and full
// size of the current panorama. The stitch manager owns it and hands it to the composer,
// which rewrites the panorama's part after every render; the interface reads it back
// into the caller's out values.
#pragma once

#include "qlproc.h"
#include "records/JointLog.h"

struct StitchState {
    StitchState() = default;
    ~StitchState();
    StitchState(const StitchState&) = delete;
    StitchState& operator=(const StitchState&) = delete;

    // A table of empty quad slots, one per slot the stitch may fill; false without memory.
    bool AllocateQuads(unsigned long slots);
    // Frees every quad and the table.
    void FreeQuads();

    unsigned short wMergeDir = 0;
    unsigned long dwHorNoOfImg = 0;
    unsigned long dwVerNoOfImg = 0;
    unsigned long* phImgToMerge = nullptr;  // the caller's, never freed here
    tagPOINT** ppPtSecImgPlace = nullptr;
    unsigned long quadSlots = 0;
    int iMergeFinished = 0;
    tagRECT rectCrop = {0, 0, 0, 0};
    unsigned short wLeftCutPos = 0;
    unsigned short wRightCutPos = 0;
    unsigned long dwOrgWidth = 0;
    unsigned long dwOrgHeight = 0;
    JointLog joints;  // every pair registered so far, joined or refused
    // Refused pairs are placed by the arrangement instead of ending the merge, for the user
    // to correct by hand.
    bool keepRefused = false;
    // A caller that shows no previews has the merge steps lay their panoramas out
    // without drawing them: the registration never reads them, and only a shown preview
    // needs pixels.
    bool drawStepPreviews = true;
    // The full-size render draws only the photo of this index, on a blank panorama, as
    // it places it among the others; -1 draws them all. Where two such layers overlap,
    // they show whether their seam joins what the photos show or doubles it.
    int drawAlone = -1;
};

// The state of the one stitch in progress. The engine serves one caller thread and one
// stitch at a time, so this is plain process-global data.
#pragma once

#include "qlproc.h"

class CStitchManager;

extern CStitchManager* g_pStitchManager;
extern unsigned short g_wMergeDir;
extern unsigned long g_dwHorNoOfImg;
extern unsigned long g_dwVerNoOfImg;
extern unsigned long* g_phImgToMerge;
extern tagPOINT** g_ppPtSecImgPlace;
extern int g_iMergeFinished;
extern tagRECT g_rectCrop;
extern unsigned short g_wLeftCutPos;
extern unsigned short g_wRightCutPos;
extern unsigned long g_dwOrgWidth;
extern unsigned long g_dwOrgHeight;

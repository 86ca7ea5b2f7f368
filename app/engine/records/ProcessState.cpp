/*
 * Defines the process-wide stitch variables with their idle values: null pointers, zero counts and
 * an empty crop rectangle, set at program start.
 */
#include "composition/ProcessState.h"

CStitchManager* g_pStitchManager = nullptr;
unsigned short g_wMergeDir = 0;
unsigned long g_dwHorNoOfImg = 0;
unsigned long g_dwVerNoOfImg = 0;
unsigned long* g_phImgToMerge = nullptr;
tagPOINT** g_ppPtSecImgPlace = nullptr;
int g_iMergeFinished = 0;
tagRECT g_rectCrop = {0, 0, 0, 0};
unsigned short g_wLeftCutPos = 0;
unsigned short g_wRightCutPos = 0;
unsigned long g_dwOrgWidth = 0;
unsigned long g_dwOrgHeight = 0;

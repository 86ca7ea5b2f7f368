// The stitch the interface functions work on, for the engine's own tests: null between
// QLPROC_Terminate (or a refused QLPROC_Initialize) and the next QLPROC_Initialize.
#pragma once

class CStitchManager;

CStitchManager* CurrentStitch();

// A stand-in for the stitching engine behind the same interface, linked into the bridge's tests
// in place of the engine. It records every call and plays a script: a grid of photographs that
// it places one join at a time, the codes to answer, and a hook run inside each callback.
#pragma once

#include "qlproc.h"

#include <functional>
#include <string>
#include <vector>

struct ScriptedEngine {
    // What the calls were given.
    std::vector<std::string> calls;
    unsigned short mergeDir = 0, shootingMode = 0, mapping = 0;
    unsigned long perRow = 0, rows = 0;
    float focal = 0;
    std::vector<std::string> files;
    std::vector<unsigned long> dibs;
    unsigned short modifyFirst = 0, modifySecond = 0, modifyKind = 0;
    std::vector<int32_t> modifyPoints;
    tagRECT renderRect{};
    tagSIZE renderSize{};
    unsigned short renderMapping = 0;
    std::string renderPath;

    // The script.
    int initializeCode = 0;
    int mergeFailAtJoin = 0;  // 1-based join that fails with mergeFailCode; 0: none
    int mergeFailCode = 0;
    int changeMappingCode = 0;
    signed char overRange = 0;
    int modifyCode = 0;
    int renderCode = 0;
    bool renderWritesPartial = false;  // a failing render leaves half a file behind
    int photoWidth = 400, photoHeight = 300, overlap = 100;
    unsigned long fullWidth = 4000, fullHeight = 1500;
    tagRECT crop{10, 20, 810, 280};
    unsigned short leftCut = 0, rightCut = 0;
    std::vector<tagQLPROC_JOINT> joints;  // the pairs registered; the first refused one is named
    // A stitch of two photos right after a larger one is the refused pair tried swapped: its
    // files are kept, and its merge joins exactly when this is set.
    bool swappedPairJoins = false;
    std::vector<std::string> trialFiles;
    // Run inside every callback, before the bridge sees it: percent and joins so far.
    std::function<void(int percent, int joins)> duringCallback;

    // The engine's own state.
    bool initialized = false;
    bool keepRefused = false;  // a refused join (mergeFailCode 6) is placed and passed
    bool trial = false;
    int joinsDone = 0;
    int terminations = 0;
    std::vector<tagPOINT*> quads;
    unsigned long panorama = 0;  // the DIB handed out: a grey 24-bit panorama of 200 x 80

    void reset();
    int joinsTotal() const;
    void place(int photo);  // 0-based, row-major
    void makePanorama();
};

ScriptedEngine& Engine();

// One instance of the auto-white-balance library: its units, the tables they bind and the
// state the camera's task keeps. A module's RAW object owns one, so two modules, or two RAW
// objects, never share white-balance state.
#pragma once

#include <stdint.h>

#include "awb/AWBadj.h"
#include "awb/AWBtask.h"
#include "awb/AwbRecords.h"
#include "awb/IntegDrv.h"
#include "awb/WbCtrl.h"
#include "awb/WbVkfPlay.h"

class AwbLibrary {
public:
    // tableWords: how many words of the camera file's AWB block the module's table holds.
    explicit AwbLibrary(int tableWords = kAwbTableWords)
        : adj(*this), ctrl(*this), play(*this), integ(*this), task(*this), m_tableWords(tableWords < kAwbTableCapacity ? tableWords : kAwbTableCapacity)
    {
    }
    AwbLibrary(const AwbLibrary&) = delete;
    AwbLibrary& operator=(const AwbLibrary&) = delete;

    int tableWords() const { return m_tableWords; }

    AWBadj adj;
    WbCtrl ctrl;
    WbVkfPlay play;
    IntegDrv integ;
    AWBtask task;

private:
    int m_tableWords;
};

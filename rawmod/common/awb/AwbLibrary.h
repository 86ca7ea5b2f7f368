// One instance of the auto-white-balance library: its units, the tables they bind and the
// state the camera's task keeps. A module's RAW object owns one, so two modules, or two RAW
// objects, never share white-balance state.
#pragma once

#include <stdint.h>

#include "awb/AWBadj.h"
#include "awb/AWBtask.h"
#include "awb/AwbGeneration.h"
#include "awb/AwbRecords.h"
#include "awb/IntegDrv.h"
#include "awb/WbCtrl.h"
#include "awb/WbVkfPlay.h"

class AwbLibrary {
public:
    explicit AwbLibrary(const AwbGeneration& generation)
        : adj(*this), ctrl(*this), play(*this), integ(*this), task(*this), m_generation(&generation),
          m_tableWords(generation.tableWords < kAwbTableCapacity ? generation.tableWords : kAwbTableCapacity)
    {
    }
    AwbLibrary(const AwbLibrary&) = delete;
    AwbLibrary& operator=(const AwbLibrary&) = delete;

    int tableWords() const { return m_tableWords; }
    const AwbGeneration& generation() const { return *m_generation; }

    AWBadj adj;
    WbCtrl ctrl;
    WbVkfPlay play;
    IntegDrv integ;
    AWBtask task;
    // Whether the preparation in progress is a click's, for a generation whose colour result
    // then follows the gains its own sequence applies.
    bool clickPending = false;

private:
    const AwbGeneration* m_generation;
    int m_tableWords;
};

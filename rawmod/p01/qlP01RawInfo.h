// The RAW object of the EC404_301 module: what must survive between develop calls of one file.
// The develop information read at create, the client's source stream, the decoded sensor plane
// once a develop needed it, two tone-curve caches (develops at one eighth, and all others) and
// the last two develops in mode 2, which decide when a develop is a replay.
#pragma once

#include <stdint.h>

#include "qlDevelopRecords.h"
#include "qlP01DevelopInfo.h"
#include "qlP01Geometry.h"
#include "qlP01Params.h"
#include "qlcToneCurveCash.h"
#include "qllStream.h"

namespace p01 {

class qlcRawInfo {
public:
    qlcRawInfo(qllStream* source, const qlP01DevelopInfo& info);
    virtual ~qlcRawInfo();
    qlcRawInfo(const qlcRawInfo&) = delete;
    qlcRawInfo& operator=(const qlcRawInfo&) = delete;

    // Empties both caches and lets the decoded plane go; the next develop decodes again.
    int32_t UnFocus();
    // The last develop becomes the previous one and this one the last. params: the 484-byte
    // block, or null for one of zeros.
    int32_t RecordDevelop(uint32_t mode, qlcDevelopRequest request, const uint8_t* params);
    // Whether the last two develops are both in mode 2, of the same request, and differ at most
    // in tone curves (and in white-balance data their mode does not use).
    bool RepeatsLastDevelop() const;
    // The decoded sensor plane, decoded from the source stream on first need. Null, with the
    // status, when the stream cannot be made (3) or the decode fails (its status); the object
    // then keeps no plane.
    qllStream* GetSensorPlane(qlAwbGeometry geometry, int32_t* status);

    uint32_t lastMode = 0;
    uint8_t lastParams[kParamsBytes] = {};
    qlcDevelopRequest lastRequest{};
    uint32_t previousMode = 0;
    uint8_t previousParams[kParamsBytes] = {};
    qlcDevelopRequest previousRequest{};
    qlcToneCurveCash eighthCache;
    qlcToneCurveCash otherCache;
    qllStream* sensorPlane = nullptr;
    qlP01DevelopInfo info;
    qllStream* source;
    // How many threads a develop uses: 0 for the process's setting (qlDevelopThreadCount).
    int32_t developThreads = 0;

private:
    void DropPlane();
};

}  // namespace p01

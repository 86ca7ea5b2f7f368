// The RAW object of a module: the file's accepted develop information, the stream on the file,
// the caches of its decoded data, what the last develop left, and the white-balance values the
// colour stages read. The module-wide state of the original lives in its context here.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "cache/qlcCash.h"
#include "develop/qlDevelopRequest.h"
#include "info/qlDevelopInfo.h"
#include "module/qlDevelopTable.h"
#include "qllStream.h"

enum {
    QL_PARAMETER_BODY_BYTES = 300,
    QL_DEVELOP_REQUEST_BYTES = 22,
    QL_WB_RESULT_VALUES = 29
};

// Above this many MiB free, an idle object's caches go to temporary files instead of away.
constexpr uint64_t kSpillFreeMiB = 150;

// What a module keeps in its RAW objects beside the framework's fields; the module's own develop
// steps make it and read it.
struct qlModuleState {
    virtual ~qlModuleState() = default;
};

class qlcRawInfo {
public:
    // record: the module's develop-information record, unscrambled; info: the framework's
    // reading of it.
    qlcRawInfo(const qlRawModProfile& profile, qllStream* source, std::vector<uint8_t> record,
               const qlDevelopInfo& info);
    virtual ~qlcRawInfo();
    qlcRawInfo(const qlcRawInfo&) = delete;
    qlcRawInfo& operator=(const qlcRawInfo&) = delete;

    void ReplaceStream(qllStream* source);
    // Spills the caches when the volume of the temporary folder has room, else releases them.
    void UnFocus();
    // The decision itself, for a known amount of free space (-1: unknown).
    void UnFocusWithFreeSpace(int64_t freeBytes);

    // The steps of a develop (develop/). The block and the request belong to the develop's
    // caller and are only pointed at until EndDevelop.
    int32_t SetDevelopRequest(int32_t developMode, qlcDevelopParams* block, qlcDevelopRequest* developRequest,
                              qllStream* out);
    // The set-up's first step, after the mode and request are stored: the full-size cache goes
    // unless this develop repeats the last completed one, the 1/8 cache unless it is complete.
    void DropStaleCaches();
    int32_t PrepareDevelop();
    int32_t CalcWhiteBalance();
    int32_t DevelopLines(uint8_t outputKind, qllStream* out);
    int32_t EndDevelop();
    // The decoded sensor plane, decoded on first use with the develop's output stream for progress.
    qllStream* GetPlaneStream(int32_t* status);
    // The whole block around the parameter body of the current develop.
    qlcDevelopParams& Block() const
    {
        return *reinterpret_cast<qlcDevelopParams*>(parameterBody - QL_PARAMS_BODY_OFFSET);
    }

    // The threads that develop the lines (develop/qlDevelopThreads.h); 0: the environment's or
    // every core.
    int32_t developThreads = 0;
    int16_t crop = 0;
    int16_t completed = 0;
    int16_t prepared = 0;
    int32_t mode = 0;
    uint8_t* parameterBody = nullptr;
    qlcDevelopRequest* request = nullptr;
    int32_t lastMode = 0;
    uint8_t lastBody[QL_PARAMETER_BODY_BYTES] = {};
    uint8_t lastRequest[QL_DEVELOP_REQUEST_BYTES] = {};
    std::unique_ptr<qlcCash> cash;
    std::vector<uint8_t> record;
    qlDevelopInfo info;
    qllStream* source;
    qllStream* output = nullptr;
    int32_t blackCounts[4] = {};
    int32_t blackSums[4] = {};
    std::vector<uint8_t> wbWork;  // as large as the module's white-balance library asks
    int16_t wbResult[QL_WB_RESULT_VALUES] = {};
    qlRawModContext context;
    std::unique_ptr<qlModuleState> moduleState;
};

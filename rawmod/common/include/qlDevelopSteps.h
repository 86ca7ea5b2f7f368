// The steps of a develop a module may make its own. Each is null for the framework's step; a
// module names only the steps it does differently, and its own step may call the framework's
// (declared beside each) for the part it keeps.
#pragma once

#include <stdint.h>

#include "qlDevelopRecords.h"
#include "qlcImgLayout.h"
#include "qllStream.h"

class qlcRawInfo;
struct qlDevelopGeometry;
struct qlDevelopInfo;

// Decodes the file's sensor data into the plane stream (opened for writing from its start);
// progress may be null. The framework's is qlVkfDecode (decode/qlVkfDecoder.h).
using qlSensorDecoder = int32_t (*)(qllStream* source, const qlDevelopInfo& info, qllStream* plane,
                                    const qllStream* progress);

struct qlDevelopSteps {
    // The first step of every develop: the file's develop table into the RAW object's context,
    // checked (qlCheckDevelopTable).
    int32_t (*checkTable)(qlcRawInfo& raw) = nullptr;
    // The caller's block (null when none was given) into the module's 306-byte working block,
    // which starts all zero (the framework copies the first 306 bytes).
    void (*takeParams)(const qlcDevelopParams* given, qlcDevelopParams& block) = nullptr;
    // The request set-up (qlcRawInfo::SetDevelopRequest).
    int32_t (*setRequest)(qlcRawInfo& raw, int32_t mode, qlcDevelopParams* block, qlcDevelopRequest* request,
                          qllStream* out) = nullptr;
    // The white-balance result of the working block back into the caller's block (the
    // framework copies the 18 bytes from offset 10).
    void (*giveResult)(const qlcDevelopParams& block, qlcDevelopParams& given) = nullptr;
    // The output and stage layouts of the develop (qlComputeDevelopGeometry).
    int32_t (*geometry)(const qlcImgLayout& sensor, uint32_t mode, qlcDevelopRequest& request,
                        qlDevelopGeometry& g) = nullptr;
    // Everything after the white balance: the graph, the lines, the thumbnail
    // (qlcRawInfo::DevelopLines).
    int32_t (*developLines)(qlcRawInfo& raw, uint8_t outputKind, qllStream* out) = nullptr;
    // The white-balance preparation after the request set-up (qlcRawInfo::PrepareDevelop).
    int32_t (*prepare)(qlcRawInfo& raw) = nullptr;
};

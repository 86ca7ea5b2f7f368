// A RAW object of the 110, 111 and 112 module with a develop under way, for driving the module's
// own stages: its block, request, white-balance result and tuning record, each settable.
#pragma once

#include <cstring>

#include "P02CameraFile.h"
#include "qlP02DevelopSteps.h"
#include "qlP02Profile.h"
#include "support/RawFixtures.h"

namespace rawtest {

struct P02TarnRig {
    P02TarnRig()
    {
        const qltest::Bytes coded(64, 0);
        file = p02CameraFile(p02FileLayout(0x1100000), {}, &coded);
        BytesStream s(file);
        status = qlCreateRawObject(kP02Profile, &readInfoWithLinkedParse, s.stream, &raw);
        p02::qlPrepareDevelopTables(*raw);
        raw->parameterBody = reinterpret_cast<uint8_t*>(&block) + QL_PARAMS_BODY_OFFSET;
        raw->request = &request;
        // A tuning of zeros: each test writes the entries its stage reads.
        std::memset(tuning(), 0, p02::kImageProcParamsBytes);
    }
    ~P02TarnRig()
    {
        raw->parameterBody = nullptr;
        raw->request = nullptr;
        qlDisposeRawObject(raw);
    }
    P02TarnRig(const P02TarnRig&) = delete;
    P02TarnRig& operator=(const P02TarnRig&) = delete;

    uint8_t* tuning() { return static_cast<p02::qlP02State&>(*raw->moduleState).imageProcParams; }
    void tune(int offset, int16_t value) { std::memcpy(tuning() + offset, &value, 2); }
    void tune(int offset, std::initializer_list<int16_t> values)
    {
        for (int16_t v : values)
            tune(offset, v), offset += 2;
    }
    // A value of the block at its offset (the stages read the body behind the first six bytes).
    template <typename T>
    void set(int blockOffset, T value)
    {
        std::memcpy(reinterpret_cast<uint8_t*>(&block) + blockOffset, &value, sizeof value);
    }
    void reduced() { request.kind = 1; }

    qltest::Bytes file;
    qlcDevelopParams block{};
    qlcDevelopRequest request{0, 0, 0, 0, 0, 4096};
    qlcRawInfo* raw = nullptr;
    int32_t status = -1;
};

}  // namespace rawtest

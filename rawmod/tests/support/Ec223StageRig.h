// A RAW object of the EC223 module whose develop context a stage test sets by hand: the
// computed parameter blocks, the user block and the develop information the module's stages
// read, and sources of known lines of any stage kind.
#pragma once

#include <memory>
#include <vector>

#include "Ec223CameraFile.h"
#include "Ec223Objects.h"
#include "qlEC223Context.h"
#include "support/TestStages.h"

namespace rawtest {

// A stage whose planes hold one constant each.
class ConstantStage : public qlcImgProc {
public:
    ConstantStage(int32_t kind, qlcImgLayout layout, std::vector<int32_t> values)
        : qlcImgProc("", 1, layout, 4, int32_t(values.size())), m_values(std::move(values))
    {
        m_kind = kind;
    }
    int32_t ProcessLines(int32_t first, int32_t last) override
    {
        for (int32_t o = first; o <= last; ++o)
            for (int p = 0; p < PlaneCount(); ++p)
                for (int x = 0; x < Layout().width; ++x)
                    GetLineData(o, p)[x] = m_values[size_t(p)];
        return 0;
    }

private:
    std::vector<int32_t> m_values;
};

struct Ec223StageRig : Ec223Object {
    static qltest::Bytes file() { return ec223File(16, 4, {1, 16, 0}).bytes(); }
    Ec223StageRig() : Ec223Object(file()), context(*ec223::qlContextOf(*raw))
    {
        context.userParams.wbResult.wbDone = 1;
    }
    ec223::qlEC223Context& context;
    ec223::qlVK2developInfo& info() { return ec223::qlInfoOf(*raw); }

    // A source stage of the kind whose plane p holds f(x, line) + p x planeStep.
    FunctionStage& source(int32_t kind, qlcImgLayout layout, std::function<int32_t(int, int)> f, int planes = 1,
                          int32_t planeStep = 100000)
    {
        sources.push_back(std::make_unique<FunctionStage>(kind, layout, std::move(f), planes, planeStep));
        return *sources.back();
    }
    // Lines first ... last of plane `plane` of the stage, pulled through the framework; status
    // gets what the pull answered.
    std::vector<std::vector<int32_t>> pull(qlcImgProc& stage, int first, int last, int plane = 0,
                                           int32_t* status = nullptr)
    {
        return pullLines(stage, first, last, plane, status, raw);
    }
    // The status of pulling one line of the stage (the next one when it stands on that line, so
    // that the pull computes).
    int32_t statusOf(qlcImgProc& stage, int line = 2)
    {
        if (line == stage.CurrentLine())
            ++line;
        int32_t s = 0;
        pull(stage, line, line, 0, &s);
        return s;
    }
    std::vector<std::unique_ptr<FunctionStage>> sources;
};

}  // namespace rawtest

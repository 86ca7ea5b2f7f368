// The surroundings a colour stage reads: a RAW object whose module table is the table a kit camera
// of the codec writes (EC140's unless told), a develop parameter block and request of the test's
// choosing, the white-balance result, and input stages that serve given planes.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Ec140DevelopTables.h"
#include "P03DevelopTables.h"
#include "colour/qlColourStage.h"
#include "module/qlDevelopTable.h"
#include "qlEC140Profile.h"
#include "support/TestStages.h"

namespace rawtest {

// The table the stages of a codec's module read: the kit camera's. The EC119_121 generation's
// stages read the fixed table of the generation with the camera's sharpening sets in place, under
// the codec's table id.
inline KitTableImage kitModuleTable(uint32_t codec)
{
    switch (codec) {
    case 0x1380000:
        return ec140KitTable(312);
    case 0x1390000:
        return ec139KitTable();
    case 0x1370000:
        return ec137KitTable();
    case 0x1190000:
    case 0x1210000: {
        KitTableImage fixed = p03KitFixedTable();
        const KitTableImage camera = p03KitCameraTable();
        for (uint32_t at = 74; at < 74 + 16 * 184; at += 2)
            fixed.put(at, {camera.at(at)});
        fixed.setHeader(281, 1);
        return fixed;
    }
    case 0x1290000:
    case 0x1310000:
        return p04KitTable(codec);
    default:
        return ec140KitTable(320);
    }
}

struct ColourRig {
    explicit ColourRig(uint32_t codec = 0x1400000, const qlRawModProfile& profile = kEC140Profile)
    {
        info = std::make_unique<qlDevelopInfo>();
        info->codecId = codec;
        raw = std::make_unique<qlcRawInfo>(profile, nullptr, std::vector<uint8_t>{}, *info);
        const std::vector<uint16_t> table = kitModuleTable(codec).words();
        std::copy(table.begin(), table.end(), raw->context.developTable);
        raw->parameterBody = reinterpret_cast<uint8_t*>(&block) + QL_PARAMS_BODY_OFFSET;
        raw->request = &request;
        request.kind = 0;
        request.scale = 4096;
        block.wbGiven = 1;
        for (int k = 0; k < 4; ++k)
            block.wbGains[k] = 1024;
        block.effect = 0;
        // The camera-settings word the sharpening sets follow: a plain shooting code.
        raw->info.cameraSettings[16] = 15;
    }
    // A module-table word by byte offset.
    void setWord(int byteOffset, int16_t value) { raw->context.developTable[byteOffset / 2] = uint16_t(value); }
    int16_t word(int byteOffset) const { return int16_t(raw->context.developTable[byteOffset / 2]); }

    std::unique_ptr<qlDevelopInfo> info;
    std::unique_ptr<qlcRawInfo> raw;
    qlcDevelopParams block{};
    qlcDevelopRequest request{};
};

using PlaneFunction = std::function<int32_t(int x, int y)>;

// Serves one function per plane.
class PlanesStage : public qlcImgProc {
public:
    PlanesStage(int32_t kind, qlcImgLayout layout, std::vector<PlaneFunction> planes)
        : qlcImgProc("", 1, layout, 4, int32_t(planes.size())), m_planes(std::move(planes))
    {
        m_kind = kind;
    }
    int32_t ProcessLines(int32_t first, int32_t last) override
    {
        for (int32_t o = first; o <= last; ++o)
            for (size_t p = 0; p < m_planes.size(); ++p) {
                int32_t* line = GetLineData(o, int32_t(p));
                if (!line)
                    return 98;
                for (int x = 0; x < Layout().width; ++x)
                    line[x] = m_planes[p] ? m_planes[p](x, CurrentLine() + o) : 0;
            }
        return 0;
    }

private:
    std::vector<PlaneFunction> m_planes;
};

// Connects the inputs to the stage's slots, in order.
inline void feed(qlcImgProc& stage, std::initializer_list<qlcImgProc*> inputs)
{
    for (qlcImgProc* in : inputs)
        stage.AddInput(in);
}

inline PlaneFunction constant(int32_t v)
{
    return [v](int, int) { return v; };
}

// Pulls lines first ... last of a stage attached to the rig's RAW object; the lines of plane.
inline std::vector<std::vector<int32_t>> pull(ColourRig& rig, qlcImgProc& out, int first, int last, int plane,
                                              int32_t* status)
{
    std::vector<std::vector<int32_t>> lines;
    out.AttachRawInfo(rig.raw.get());
    *status = 0;
    for (int y = first; y <= last; ++y) {
        const int32_t s = y == first ? out.StartAt(y) : out.GetLine(y);
        if (s) {
            *status = s;
            return lines;
        }
        const int32_t* line = out.GetLineData(0, plane);
        lines.emplace_back(line, line + out.Layout().width);
    }
    return lines;
}

// One line of one plane; the status is checked by the caller through the second overload.
inline std::vector<int32_t> pullLine(ColourRig& rig, qlcImgProc& out, int y, int plane, int32_t* status)
{
    auto lines = pull(rig, out, y, y, plane, status);
    return lines.empty() ? std::vector<int32_t>{} : lines[0];
}

}  // namespace rawtest

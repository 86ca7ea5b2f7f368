// The caches of one RAW object: the decoded sensor plane (decoded once, on first need), the
// 1/8 cache kept for repeated small previews and the R, G, B cache of the last reduced develop.
#pragma once

#include <memory>

#include "cache/qlCashRules.h"
#include "cache/qlcPlaneCash.h"
#include "cache/qlcRG1G2B_DataCash.h"
#include "info/qlDevelopInfo.h"
#include "qlDevelopSteps.h"
#include "qllStream.h"

class qlcCash {
public:
    // decoder: the module's decoder of the file's sensor data; rules: the module's own cache
    // rules, null for the framework's.
    qlcCash(const qlDevelopInfo& info, qllStream* source, qlSensorDecoder decoder,
            const qlCashRules* rules = nullptr)
        : m_info(info), m_source(source), m_decoder(decoder), m_rules(rules ? *rules : qlCashRules{})
    {
    }
    virtual ~qlcCash() = default;

    void SetSourceStream(qllStream* source) { m_source = source; }
    // The stream of the decoded plane, decoding it first when there is none; null with *status
    // set when the decode fails (no plane is kept then).
    qllStream* GetPlaneStream(const qllStream* progress, int32_t* status);
    // Makes sure the cache of scale s covers the layout's area (scales up to 1364), through the
    // module's dispatcher when its rules name one.
    int32_t MakeCash(int32_t scale, qlcImgLayout layout, const qllStream* progress, int16_t crop);
    // The builders a module's dispatcher chooses between. Each fills the reduced-scale cache
    // from the decoded plane's samples (qlGetMemStreamBuffer of GetPlaneStream), creating it
    // when there is none, and marks it complete; 0, 3 without memory, or a progress status.
    int32_t MakeFilteredCash(int32_t scale, const qlcImgLayout& layout, const uint16_t* raw, const qllStream* progress,
                             int16_t crop);
    int32_t MakeSampledCash(int32_t scale, const qlcImgLayout& layout, const uint16_t* raw,
                            const qllStream* progress, int16_t crop);
    // A cache of three planes of the holder's margins.
    std::unique_ptr<qlcRG1G2B_DataCash> NewRG1G2B(int32_t scale, const qlcImgLayout& layout) const
    {
        return std::make_unique<qlcRG1G2B_DataCash>(scale, layout, m_rules.marginLines);
    }
    void Spill();
    int32_t Release();

    qlcPlaneCash* DecodedPlane() { return m_plane.get(); }
    qlcRG1G2B_DataCash* Eighth() { return m_eighth.get(); }
    qlcRG1G2B_DataCash* RG1G2B() { return m_rgb.get(); }
    void SetRG1G2B(std::unique_ptr<qlcRG1G2B_DataCash> cache) { m_rgb = std::move(cache); }
    // A develop at this scale has pulled every line of its area: the reduced-scale cache that its
    // decimation stage filled line by line now holds that area whole, for a develop that repeats it.
    void MarkFilled(int32_t scale)
    {
        if (m_rgb && m_rgb->Scale() == scale)
            m_rgb->complete = 1;
    }
    void DropRG1G2B() { m_rgb.reset(); }
    void DropEighth() { m_eighth.reset(); }
    // A 1/8 cache a module fills its own way (from an image its files store).
    void SetEighth(std::unique_ptr<qlcRG1G2B_DataCash> cache) { m_eighth = std::move(cache); }

    // The sensor layout reduced to 1/8 for the 1/8 cache.
    qlcImgLayout EighthLayout() const;

    // The work plane of the filtered builder: lines of W 16-bit samples.
    struct WorkPlane {
        uint16_t* samples;
        int32_t width;
        int32_t lines;
        uint16_t& at(int32_t x, int32_t y) { return samples[size_t(y) * size_t(width) + size_t(x)]; }
    };
    // The region of the sensor the filtered builder reads, for one area at one scale.
    struct FilterRegion {
        int32_t xa, xb, ya, yb, xe, ye;
    };

private:
    int32_t FrameworkMakeCash(int32_t scale, const qlcImgLayout& layout, const qllStream* progress, int16_t crop);
    int32_t VerFilterR(WorkPlane& p, const uint16_t* raw, const FilterRegion& f, const qllStream* progress) const;
    int32_t VerFilterG(WorkPlane& p, const uint16_t* raw, const FilterRegion& f, const qllStream* progress) const;
    int32_t VerFilterB(WorkPlane& p, const uint16_t* raw, const FilterRegion& f, const qllStream* progress) const;
    static int32_t HorFilterR(WorkPlane& p, const FilterRegion& f, int32_t* scratch, const qllStream* progress);
    static int32_t HorFilterG(WorkPlane& p, const FilterRegion& f, int32_t* scratch, const qllStream* progress);
    static int32_t HorFilterB(WorkPlane& p, const FilterRegion& f, int32_t* scratch, const qllStream* progress);
    int32_t ResamplePlane(WorkPlane& p, qlcPlaneCash& plane, int32_t scale, const qllStream* progress,
                          int16_t crop) const;
    int32_t MakeEighthCash(const qlcImgLayout& layout, const uint16_t* raw, const qllStream* progress);
    int32_t MakeBoxCash(int32_t scale, const qlcImgLayout& layout, const uint16_t* raw, const qllStream* progress,
                        int16_t crop);

    const qlDevelopInfo& m_info;
    qllStream* m_source;
    qlSensorDecoder m_decoder;
    qlCashRules m_rules;
    std::unique_ptr<qlcRG1G2B_DataCash> m_rgb;
    std::unique_ptr<qlcRG1G2B_DataCash> m_eighth;
    std::unique_ptr<qlcPlaneCash> m_plane;
};

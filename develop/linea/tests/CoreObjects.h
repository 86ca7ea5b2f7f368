// RAW objects made in the test itself, for the parameter code that needs no module: the model's
// route, a described full view, and camera settings filed through the property stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "DevParamSets.h"
#include "DevRawObject.h"

namespace devtest {

class CoreObject {
public:
    explicit CoreObject(uint32_t modelId, bool plural = false) : m_object(std::make_unique<devlib::qlDevT_RAWObject>())
    {
        devlib::qlDevT_RAWObject& o = *m_object;
        std::memset(&o, 0, sizeof o);
        o.edit = devlib::NewParamSet();
        o.plural = plural ? 1 : 0;
        o.info.modelId = modelId;
        if (const devlib::DevModelRoute* route = devlib::RouteOf(modelId)) {
            o.info.family = route->family;
            o.info.tableIndex = route->tableIndex;
        }
        o.info.fullView.storedWidth = 640;
        o.info.fullView.storedHeight = 480;
    }
    // A property record with 16-bit values, filed as the parse library would write it.
    CoreObject& Property(uint16_t id, const std::vector<uint16_t>& values)
    {
        const uint32_t n = static_cast<uint32_t>(2 * values.size());
        auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                m_records.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put(id, 2);
        put(n, 4);
        for (uint16_t v : values)
            put(v, 2);
        return *this;
    }
    // Files the records and computes the values at capture into both sets.
    devlib::qlDevT_RAWObject& Ready()
    {
        devlib::qlDevT_RAWObject& o = *m_object;
        qllStream* s = devlib::qlDevCreatePropertyStream(o.info.propertyArea);
        if (!m_records.empty()) {
            uint32_t length = static_cast<uint32_t>(m_records.size());
            qllStatus status = 0;
            s->write(s->context, m_records.data(), &length, &status);
        }
        devlib::qlDevDisposePropertyStream(s);
        devlib::AtCaptureValues(o, o.edit);
        if (o.plural == 0)
            o.reflected = o.edit;
        return o;
    }

private:
    std::unique_ptr<devlib::qlDevT_RAWObject> m_object;
    std::vector<uint8_t> m_records;
};

}  // namespace devtest

// A RAW object of any family built in memory, with header records as the parse library would
// collect them, and a stand-in for the routed module's develop entry that keeps what it got.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "FamilyCore.h"
#include "LbBinding.h"
#include "LbFamilyAdapter.h"
#include "LbRawObject.h"
#include "LooksetByteOrder.h"

namespace devlibb::test {

struct ModuleCall {
    ModuleRow row = kNoModule;
    int32_t mode = -1;
    uint8_t format = 0;
    std::vector<uint8_t> block;
    std::vector<uint8_t> request;
    int calls = 0;
};

// The state is static because the module entries are plain function pointers and get no fixture to
// write to. SetUp therefore clears every static, or one test would read the calls and records of
// the test before it.
class FamilyTest : public ::testing::Test {
protected:
    inline static ModuleCall s_call;
    inline static size_t s_blockSize = 0;
    inline static size_t s_requestSize = 0;
    inline static std::function<void(uint8_t*)> s_module;  // what the module does to the block
    inline static std::vector<std::vector<uint8_t>> s_stored;
    inline static ModuleRow s_replacedRow = kNoModule;

    void SetUp() override
    {
        s_call = {};
        s_blockSize = 0;
        s_requestSize = 0;
        s_module = nullptr;
        s_stored.clear();
        qlResetBindingForTests();
        s_replacedRow = kNoModule;
        BindRows(std::make_integer_sequence<int, kModuleRowCount>());
        fam::SetReplacePropertiesForTests(&Store);
    }
    void TearDown() override
    {
        qlResetBindingForTests();
        fam::SetReplacePropertiesForTests(nullptr);
    }

    // Every call replaces m_object, so a reference returned by an earlier call is dead afterwards.
    // The object points into m_optionArea and m_record68, which must not be resized while it is in
    // use.
    qlDevT_RAWObject& Make(int32_t family, int32_t sub, uint32_t model = 0x80000001u)
    {
        m_object = std::make_unique<qlDevT_RAWObject>();
        qlDevT_RAWObject& o = *m_object;
        o.family = family;
        o.subGeneration = sub;
        o.modelId = model;
        o.moduleObject = 1;
        o.fullView.storedWidth = 3000;
        o.fullView.storedHeight = 2000;
        m_optionArea.assign(kOptionAreaBytes, 0);
        o.optionArea = m_optionArea.data();
        m_record68.assign(kRecord68Bytes + 6, 0);
        // The length sits at byte 2, behind the 16-bit id, and counts only the data after the
        // 6-byte head.
        std::memcpy(m_record68.data() + 2, &kRecord68Bytes, 4);
        o.record68 = m_record68.data();
        o.headers.record68 = o.record68;
        // Slot 71 with no stored area.
        uint32_t capacity = 0;
        HeaderSlot(o.headers, 71, &capacity);
        return o;
    }
    // Header record id with 16-bit values at data offsets.
    void Record(uint16_t id, std::initializer_list<std::pair<uint32_t, uint16_t>> values)
    {
        uint32_t capacity = 0;
        uint8_t* slot = HeaderSlot(m_object->headers, id, &capacity);
        ASSERT_NE(slot, nullptr) << id;
        // The record claims the slot's whole capacity after its 6-byte head. Offsets count from
        // the data, so {20, 34} is stored at slot byte 26.
        uint32_t length = capacity - 6;
        std::memcpy(slot, &id, 2);
        std::memcpy(slot + 2, &length, 4);
        for (auto [at, v] : values)
            qlStoreHost16(slot + 6 + at, v);
    }
    // The slot receives just the id and the length, while the data goes to the option area. A
    // shorter image leaves the tail of a longer one in place there, so the length alone tells a
    // reader where the data ends. The image must fit in kOptionAreaBytes.
    void StoredRecord71(const std::vector<uint8_t>& image)
    {
        uint32_t capacity = 0;
        uint8_t* slot = HeaderSlot(m_object->headers, 71, &capacity);
        const uint16_t id = 71;
        const uint32_t length = uint32_t(image.size());
        std::memcpy(slot, &id, 2);
        std::memcpy(slot + 2, &length, 4);
        std::memcpy(m_optionArea.data(), image.data(), image.size());
    }
    const qlDevT_FamilyAdapter& Adapter() { return *qlFamilyAdapterOf(m_object->family); }
    int32_t Develop(int32_t type, size_t blockSize, size_t requestSize = 22)
    {
        // The entry receives bare pointers without sizes, so both sizes must be set before the
        // call for Keep to know how much to copy.
        s_blockSize = blockSize;
        s_requestSize = requestSize;
        return Adapter().Develop(m_object.get(), &m_object->edit, type, 4, nullptr, nullptr);
    }
    static int32_t Block32(size_t at) { int32_t v; std::memcpy(&v, s_call.block.data() + at, 4); return v; }
    static uint16_t Block16(size_t at) { return qlLoadHost16(s_call.block.data() + at); }

    std::unique_ptr<qlDevT_RAWObject> m_object;
    std::vector<uint8_t> m_optionArea, m_record68;

private:
    template <int... R>
    static void BindRows(std::integer_sequence<int, R...>)
    {
        ((ModuleEntry(ModuleRow(R)).develop = &DevelopAt<R>, ModuleEntry(ModuleRow(R)).replaceStream = &ReplaceAt<R>), ...);
    }
    template <int R>
    static int32_t DevelopAt(uint32_t, int32_t mode, uint8_t format, void* block, qllStream*, const void* request)
    {
        s_call.row = ModuleRow(R);
        return Keep(mode, format, block, request);
    }
    template <int R>
    static int32_t ReplaceAt(uint32_t, qllStream*)
    {
        s_replacedRow = ModuleRow(R);
        return 0;
    }
    static int32_t Keep(int32_t mode, uint8_t format, void* block, const void* request)
    {
        s_call.mode = mode;
        s_call.format = format;
        // The simulated module work runs before the copy, so s_call.block shows the block as the
        // module left it.
        if (s_module)
            s_module(static_cast<uint8_t*>(block));
        const auto* b = static_cast<const uint8_t*>(block);
        s_call.block.assign(b, b + s_blockSize);
        const auto* r = static_cast<const uint8_t*>(request);
        s_call.request.assign(r, r + s_requestSize);
        ++s_call.calls;
        return 0;
    }
    static int32_t Store(qllStream*, const uint8_t* const* records, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            uint32_t length = 0;
            // The total size of a record is its length field plus the 6-byte head; the bytes are
            // copied, so the writer's buffers may go away afterwards.
            std::memcpy(&length, records[i] + 2, 4);
            s_stored.emplace_back(records[i], records[i] + 6 + length);
        }
        return 0;
    }
};

}  // namespace devlibb::test

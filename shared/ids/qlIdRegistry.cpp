#include "ids/qlIdRegistry.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<uint32_t, const void*> pointers;
    uint32_t next = 1;
};

Registry& registry()
{
    static Registry* instance = new Registry;  // outlives every bundle's static destructors
    return *instance;
}

}  // namespace

extern "C" uint32_t qlIdRegister(const void* pointer)
{
    if (pointer == nullptr)
        return 0;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.pointers.size() >= UINT32_MAX - 1)
        return 0;
    // After a wrap, ids still in use are skipped so that no live id is ever handed out twice.
    while (r.next == 0 || r.pointers.count(r.next) != 0)
        ++r.next;
    const uint32_t id = r.next++;
    r.pointers.emplace(id, pointer);
    return id;
}

extern "C" void* qlIdLookup(uint32_t id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.pointers.find(id);
    return found == r.pointers.end() ? nullptr : const_cast<void*>(found->second);
}

extern "C" void qlIdRelease(uint32_t id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.pointers.erase(id);
}

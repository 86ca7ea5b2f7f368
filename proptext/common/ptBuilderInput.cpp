#include "ptBuilderInput.h"

#include <cstring>

#include "ptFormatters.h"
#include "ptValueTables.h"

namespace pt {

void chooseModelName(const BuilderInput& in, char* field, uint32_t capacity)
{
    char name[33] = {};
    if (in.view != nullptr && in.view->modelName[0] != '\0')
        std::memcpy(name, in.view->modelName, 32);
    else if (in.fullView != nullptr && in.fullView->view.modelName[0] != '\0')
        std::memcpy(name, in.fullView->view.modelName, 32);
    else if (in.movie != nullptr)
        std::memcpy(name, in.movie->view.modelName, 32);
    std::memset(field, 0, capacity);
    copyField(field, capacity, name);
}

bool isMakerModel(const char* modelName)
{
    return std::strncmp(modelName, kMakerWord, std::strlen(kMakerWord)) == 0;
}

void splitTenths(uint32_t n, uint32_t d, uint16_t* whole, uint16_t* tenths)
{
    const uint64_t t = (static_cast<uint64_t>(n) * 20 / d + 1) / 2;
    *whole = static_cast<uint16_t>(t / 10);
    *tenths = static_cast<uint16_t>(t % 10);
}

bool splitFocal(uint32_t n, uint32_t d, uint16_t* whole, uint16_t* tenths)
{
    if (d == 0)
        return false;
    const uint64_t t = (static_cast<uint64_t>(n) * 100 / d + 5) / 10;
    *whole = static_cast<uint16_t>(t / 10);
    *tenths = static_cast<uint16_t>(t % 10);
    return true;
}

}  // namespace pt

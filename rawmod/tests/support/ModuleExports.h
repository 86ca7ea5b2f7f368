// The exports of a RAW module bundle as the develop library binds them: by name, from the
// module's family name.
#pragma once

#include <string>

#include "bundle/Bundle.h"
#include "module/qlRawModule.h"

namespace rawtest {

struct ModuleExports {
    int32_t (*create)(qllStream*, qlcRawInfo**) = nullptr;
    int32_t (*dispose)(qlcRawInfo*) = nullptr;
    int32_t (*replace)(qlcRawInfo*, qllStream*) = nullptr;
    int32_t (*unfocus)(qlcRawInfo*) = nullptr;
    int32_t (*develop)(qlcRawInfo*, uint32_t, qlcDevelopRequest, uint8_t, qlcDevelopParams*, qllStream*) = nullptr;
    // Fills the module's own develop-information record.
    int32_t (*readInfo)(qllStream*, void*) = nullptr;

    // True when the bundle has all six.
    bool bind(platform::Bundle& b, const std::string& family)
    {
        const auto find = [&b](const std::string& name) { return b.GetFunction(name.c_str()); };
        create = reinterpret_cast<decltype(create)>(find("VORud_Create" + family + "RawObject"));
        dispose = reinterpret_cast<decltype(dispose)>(find("VORud_Dispose" + family + "RawObject"));
        replace = reinterpret_cast<decltype(replace)>(find("VORud_ReplaceStreamOf" + family + "Raw"));
        unfocus = reinterpret_cast<decltype(unfocus)>(find("VORud_UnFocus" + family + "RawObject"));
        develop = reinterpret_cast<decltype(develop)>(find("VORud_Develop" + family));
        readInfo = reinterpret_cast<decltype(readInfo)>(find("qlGetVKFdevelopInfo"));
        return create && dispose && replace && unfocus && develop && readInfo;
    }
};

}  // namespace rawtest

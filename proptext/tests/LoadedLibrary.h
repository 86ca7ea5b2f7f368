// One property-string bundle of the build, loaded as the image handling library loads it, with
// its exports looked up by name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bundle/Bundle.h"
#include "ptBuilderInput.h"

namespace pttest {

using CountFn = int32_t (*)();
using TextFn = int32_t (*)(int32_t, char*, int32_t);
using PropIdFn = int32_t (*)(uint32_t);
using SetDispFn = int32_t (*)(int32_t, int32_t);
using SetFn = int32_t (*)(const void*);
using MakeFn = int32_t (*)(const qlBasePictureProperties*, const qlBaseShootingProperties*,
                           const qlBaseViewProperties*, const qlBaseFullViewProperties*,
                           const qlBaseMovieProperties*, qllStream*, qllStream*, qllStream*, qllStream*,
                           const char*, const char*, const char*, int32_t, int32_t, uint32_t, uint32_t, uint32_t,
                           uint32_t, void*, uint32_t);

// Holds the open bundle together with the function pointers taken from it, so the pointers stay
// paired with the library they lead into. A caller checks complete() once and then uses the
// members like methods.
struct LoadedLibrary {
    explicit LoadedLibrary(const char* name)
    {
        platform::Bundle::OpenAtPath(std::string(PROPTEXT_PLUGINS_DIR) + "/" + name + ".bundle", bundle);
        // The pointers are looked up in the body because the bundle must be open first.
        size = fn<CountFn>("HqvGetImagePropSize");
        make = fn<MakeFn>("HqvMakeImageProp2");
        set = fn<SetFn>("HqvSetImageProp2");
        propStart = fn<CountFn>("HqvGetImagePropStart");
        propEnd = fn<CountFn>("HqvGetImagePropEnd");
        name_ = fn<TextFn>("HqvGetStrImageProp2");
        value = fn<TextFn>("HqvGetStrImagePropVal2");
        unit = fn<TextFn>("HqvGetStrImagePropUnit2");
        dispStart = fn<CountFn>("HqvGetDispSettingStart");
        dispEnd = fn<CountFn>("HqvGetDispSettingEnd");
        propId = fn<PropIdFn>("HqvGetPropID");
        setDisp = fn<SetDispFn>("HqvSetDispSetting");
        dispName = fn<TextFn>("HqvGetStrDispSetting");
    }
    // Casts the export to whatever type the caller names. Nothing checks that type against the
    // exported function, so a wrong signature compiles and fails only when called.
    template <class F>
    F fn(const char* export_)
    {
        return reinterpret_cast<F>(bundle.GetFunction(export_));
    }
    // True when every pointer member has been found. The other methods call through these pointers
    // without testing them, so this has to be checked first.
    bool complete() const
    {
        return size && make && set && propStart && propEnd && name_ && value && unit && dispStart && dispEnd &&
               propId && setDisp && dispName;
    }
    // Every display group shown again, so one test's hiding does not reach the next.
    void showAll() const
    {
        // The end index is included. The loop goes by index, but setDisp wants an id, so each
        // index is translated through propId; the flag 0 means shown.
        for (int32_t i = dispStart(); i <= dispEnd(); ++i)
            setDisp(propId(static_cast<uint32_t>(i)), 0);
    }
    int32_t build(const pt::BuilderInput& in, void* record, uint32_t recordSize) const
    {
        // Spreads the input over the export's 20 positional arguments. Neighbours of the same
        // type, such as the four streams or the lengths and words, could be swapped without a
        // compiler error, so the order must follow MakeFn exactly.
        return make(in.picture, in.shooting, in.view, in.fullView, in.movie, in.stream[0], in.stream[1],
                    in.stream[2], in.stream[3], in.file.text[0], in.file.text[1], in.file.text[2], in.file.time[0],
                    in.file.time[1], in.file.stillLength, in.file.movieLength, in.file.word7, in.file.word8, record,
                    recordSize);
    }

    platform::Bundle bundle;
    CountFn size = nullptr;
    MakeFn make = nullptr;
    SetFn set = nullptr;
    CountFn propStart = nullptr, propEnd = nullptr;
    TextFn name_ = nullptr, value = nullptr, unit = nullptr;
    CountFn dispStart = nullptr, dispEnd = nullptr;
    PropIdFn propId = nullptr;
    SetDispFn setDisp = nullptr;
    TextFn dispName = nullptr;
};

}  // namespace pttest

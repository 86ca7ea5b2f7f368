#pragma once
// A function of a library opened with dlopen, looked up by its name into a typed pointer: the
// libraries a program loads only when it first needs them (libtiff, the movie codecs).

#include <dlfcn.h>

namespace platform::library {

template <class Function>
bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace platform::library

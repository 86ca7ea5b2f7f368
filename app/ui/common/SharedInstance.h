// The one instance of a class the whole program shares (a dialog, its controller or model, the
// preferences): made on first use, dropped on request so the next use starts afresh.
#pragma once

#include <memory>

template <class T>
class SharedInstance {
public:
    static T* get()
    {
        std::unique_ptr<T>& instance = slot();
        if (!instance)
            instance.reset(new T);
        return instance.get();
    }
    // Null while none is made.
    static T* existing() { return slot().get(); }
    static void release() { slot().reset(); }

private:
    static std::unique_ptr<T>& slot()
    {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

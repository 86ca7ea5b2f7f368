// The application's binding to the image handling library: started when the main window wakes,
// ended when it goes. Until the library's bundle is bound, both calls only count.
#pragma once

class CIHLApi {
public:
    static int StartImageHandlingLibrary();
    static int EndImageHandlingLibrary();
    static int startCount();
};

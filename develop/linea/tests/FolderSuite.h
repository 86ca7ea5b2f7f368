// A test suite whose tests share one started plug-ins folder with every bundle, made before the
// suite's first test and removed after its last. Each suite names itself, so each has its own.
#pragma once

#include <gtest/gtest.h>

#include "PlugInFolder.h"

namespace devtest {

template <class Suite>
class FolderSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new PlugInFolder(PlugInFolder::Everything());
        ASSERT_EQ(s_folder->Init(), 0);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    static inline PlugInFolder* s_folder = nullptr;
};

}  // namespace devtest

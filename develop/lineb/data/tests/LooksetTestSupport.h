// What the Lookset tests share: a private state folder with the debug log switched on, and the
// scrambler that the fixture builders take.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "LooksetDebugLog.h"
#include "LooksetFiles.h"
#include "LooksetScramble.h"

namespace devlibb::test {

inline qltest::LooksetScrambler LibraryScrambler()
{
    return [](uint8_t* data, size_t length, qltest::LooksetArea area) {
        uint32_t s = 0;
        switch (area) {
        case qltest::LooksetArea::QleData: s = seed::kQleData; break;
        case qltest::LooksetArea::RdkLut: s = seed::kRdkLut; break;
        case qltest::LooksetArea::LuckyFirstHalf: s = seed::kLuckyFirstHalf; break;
        case qltest::LooksetArea::LuckySecondHalf: s = seed::kLuckySecondHalf; break;
        case qltest::LooksetArea::PresetFirstHalf: s = seed::kPresetLuckyFirstHalf; break;
        case qltest::LooksetArea::PresetSecondHalf: s = seed::kPresetLuckySecondHalf; break;
        }
        LooksetScramble(data, length, s);
    };
}

// Points the state folder at a fresh temporary folder and switches the log on (or off).
class LogFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lookset-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        setenv("XDG_STATE_HOME", m_root.c_str(), 1);
        setenv("PANOQUILT_LOOKSET_LOG", "1", 1);
        LooksetDebugLog::Process().Configure();
    }
    void TearDown() override
    {
        unsetenv("PANOQUILT_LOOKSET_LOG");
        LooksetDebugLog::Process().Configure();
        std::filesystem::remove_all(m_root);
    }
    std::string LogText() const
    {
        std::ifstream in(LooksetDebugLog::Process().LogPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    std::string m_root;
};

}  // namespace devlibb::test

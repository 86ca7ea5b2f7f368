// The green stages of the A-filter path that read the white-balanced mosaic directly: a
// horizontal green interpolation, a plain horizontal green, and two vertical green low-passes
// that differ only in the table word choosing their kernel.
#pragma once

#include "stages/qlcImgProc.h"

class qlcAFilterHokanHorProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 32;
    qlcAFilterHokanHorProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

protected:
    // Where a module's stage differs: the kind of the white-balance stage it reads, and where
    // the code of its kernel comes from (0, or the status of a setting it cannot take); the
    // framework's reads the develop table.
    virtual int32_t MosaicKind() const;
    virtual int32_t KernelChoice(uint16_t* choice) const;
};

class qlcHpaiNotch : public qlcImgProc {
public:
    static constexpr int32_t kKind = 37;
    qlcHpaiNotch(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

protected:
    // The factor on every output: 1 here; a module whose consumers expect the notch on a larger
    // scale multiplies it in.
    virtual int32_t OutputGain() const { return 1; }
};

class qlcVerLpfForAFilterProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 31;
    qlcVerLpfForAFilterProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

protected:
    qlcVerLpfForAFilterProc(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t kind, int settingWord,
                            int16_t referenceSetting);
    // Where the kernel's setting comes from in a module (0, or the status of a setting it
    // cannot take); the framework's reads the develop table.
    virtual int32_t KernelSetting(int16_t* setting) const;
    int m_settingWord;
    int16_t m_referenceSetting;
};

class qlcVerLpfForAFilterProc2 : public qlcVerLpfForAFilterProc {
public:
    static constexpr int32_t kKind = 38;
    qlcVerLpfForAFilterProc2(const char* name, qlcImgLayout layout, int32_t sampleSize);
};

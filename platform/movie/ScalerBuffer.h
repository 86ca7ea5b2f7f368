// Pixel rows handed to libswscale. Its vector code reads and writes whole blocks of pixels, past
// the last pixel of a row and past the last row, so a buffer sized exactly to the picture is
// overrun (the heap is corrupted, and the sanitizers cannot see it: the library is not
// instrumented). Rows here start aligned and carry slack, the buffer has a tail, and guard bytes
// after the tail show whether the library went further still.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class ScalerBuffer {
public:
    ScalerBuffer(int width, int height, int bytesPerPixel);
    ~ScalerBuffer();
    ScalerBuffer(const ScalerBuffer&) = delete;
    ScalerBuffer& operator=(const ScalerBuffer&) = delete;

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    int stride() const { return m_stride; }
    uint8_t* row(int y) { return m_data + size_t(y) * size_t(m_stride); }
    const uint8_t* row(int y) const { return m_data + size_t(y) * size_t(m_stride); }
    size_t rowBytes() const { return m_rowBytes; }
    // Every byte the scaler may touch, rows and tail; the guards follow.
    size_t size() const { return size_t(m_guard - m_data); }

    bool GuardsIntact() const;

    // Told, as each buffer goes, whether its guards held; tests watch every buffer this way.
    static void SetGuardObserver(std::function<void(bool intact)> observer);

private:
    std::vector<uint8_t> m_storage;
    uint8_t* m_data = nullptr;
    uint8_t* m_guard = nullptr;
    int m_stride = 0;
    size_t m_rowBytes = 0;
};

}  // namespace platform

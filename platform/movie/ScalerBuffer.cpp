#include "movie/ScalerBuffer.h"

#include <algorithm>

namespace platform {

namespace {

// The widest vector loads and stores of the library's code paths, and what it may touch beyond a
// row's last pixel (a block of 16 pixels of four bytes) and beyond the last row.
constexpr size_t kAlignment = 64;
constexpr size_t kRowSlack = 64;
constexpr size_t kTail = 256;
constexpr size_t kGuardBytes = 64;
constexpr uint8_t kGuardValue = 0xA5;

size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

std::function<void(bool)>& Observer()
{
    static std::function<void(bool)> observer;
    return observer;
}

}  // namespace

ScalerBuffer::ScalerBuffer(int width, int height, int bytesPerPixel)
{
    m_rowBytes = size_t(std::max(width, 0)) * size_t(std::max(bytesPerPixel, 0));
    m_stride = int(RoundUp(m_rowBytes + kRowSlack, kAlignment));
    const size_t body = size_t(m_stride) * size_t(std::max(height, 0)) + kTail;
    m_storage.assign(kAlignment + body + kGuardBytes, 0);
    const auto address = reinterpret_cast<uintptr_t>(m_storage.data());
    m_data = m_storage.data() + (RoundUp(address, kAlignment) - address);
    m_guard = m_data + body;
    std::fill(m_guard, m_guard + kGuardBytes, kGuardValue);
}

ScalerBuffer::~ScalerBuffer()
{
    if (Observer())
        Observer()(GuardsIntact());
}

bool ScalerBuffer::GuardsIntact() const
{
    return std::all_of(m_guard, m_guard + kGuardBytes, [](uint8_t byte) { return byte == kGuardValue; });
}

void ScalerBuffer::SetGuardObserver(std::function<void(bool intact)> observer)
{
    Observer() = std::move(observer);
}

}  // namespace platform

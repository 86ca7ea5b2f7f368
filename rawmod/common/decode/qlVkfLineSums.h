// The sums that turn a line's decoded values into its samples, four at a time: the even and odd
// samples each add their value to the one before, from 512 at the line's start. Sums wrap at 16
// bits, as the samples keep no more (14 above their two low bits, where the form keeps those
// apart), so a value may come as the low 16 bits of a wider one. The cameras' sums are 10-bit:
// one outside that range can only come of damaged data.
#pragma once

#include <stdint.h>

constexpr uint16_t kVkfPredictorStart = 512;
constexpr uint16_t kVkfLargestSum = 1023;

class qlVkfLineSums {
public:
    // column: where in its line the first group falls.
    qlVkfLineSums(uint32_t width, uint32_t column) : m_width(width), m_column(column) {}

    // Writes the group's four samples to o; low: its byte of low bits, or null. False when a
    // sum lies outside the cameras' 10 bits.
    bool Group(uint16_t v0, uint16_t v1, uint16_t v2, uint16_t v3, const uint8_t* low, uint16_t* o)
    {
        const uint16_t s0 = uint16_t(m_even + v0);
        const uint16_t s1 = uint16_t(m_odd + v1);
        const uint16_t s2 = uint16_t(s0 + v2);
        const uint16_t s3 = uint16_t(s1 + v3);
        if (low) {
            const uint8_t l = *low;
            o[0] = uint16_t((s0 << 2) | (l & 3));
            o[1] = uint16_t((s1 << 2) | ((l >> 2) & 3));
            o[2] = uint16_t((s2 << 2) | ((l >> 4) & 3));
            o[3] = uint16_t((s3 << 2) | (l >> 6));
        } else {
            o[0] = s0;
            o[1] = s1;
            o[2] = s2;
            o[3] = s3;
        }
        m_column += 4;
        if (m_column < m_width) {
            m_even = s2;
            m_odd = s3;
        } else {
            m_column -= m_width;
            m_even = m_odd = kVkfPredictorStart;
        }
        return (s0 | s1 | s2 | s3) <= kVkfLargestSum;
    }

private:
    uint32_t m_width;
    uint32_t m_column;
    uint16_t m_even = kVkfPredictorStart;
    uint16_t m_odd = kVkfPredictorStart;
};

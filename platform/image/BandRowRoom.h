// A sink for a picture decoded in bands (ReadJpegRowsInBands) that gives each band one row of
// room and hands a row on once the decoder is done with it: when its band asks for the next
// row, and, for each band's last row, at Finish. What it hands on is what the picture's rows
// are, whether the decoder cut it in bands or read it whole.
#pragma once

#include <cstdint>
#include <vector>

#include "image/ImageRows.h"

namespace platform {

class BandRowRoom : public RowSink {
public:
    // bands: those asked of the decode; 1 or fewer, the picture read whole.
    explicit BandRowRoom(int bands) : m_bands(bands) {}

    bool Start(int width, int height) final;
    uint8_t* Row(int y) final;
    // Hands on the last row of every band that made one; once the decoder is done.
    void Finish();

protected:
    // Rows of each band but the last, which may be shorter; known from Begin on.
    int BandRows() const { return m_bandRows; }
    // The picture's size, before any row; false refuses it.
    virtual bool Begin(int width, int height) = 0;
    // Row y, of band `band`, complete. Bands are handed on from several threads at once,
    // each band's rows in order.
    virtual void Done(int band, int y, const uint8_t* row) = 0;

private:
    const int m_bands;
    int m_bandRows = 1;
    std::vector<std::vector<uint8_t>> m_room;  // each band's row being decoded
    std::vector<int> m_last;                   // the row each band's room holds, or -1
};

}  // namespace platform

/*
 * Holds one row buffer per band and calls Done for a finished row just before its buffer is given
 * out again. Start must run first, as Row relies on the band layout it sets.
 */
#include "image/BandRowRoom.h"

#include "image/JpegRowsInBands.h"

namespace platform {

bool BandRowRoom::Start(int width, int height)
{
    // A picture of no rows asks for none: Begin alone says whether it is taken.
    if (width > 0 && height > 0) {
        m_bandRows = m_bands > 1 ? JpegDecodeBandRows(height, m_bands) : height;
        // Rounds up: 40 rows in bands of 16 give 39 / 16 + 1 = 3 bands.
        const size_t bands = size_t((height - 1) / m_bandRows + 1);
        m_room.assign(bands, std::vector<uint8_t>(3 * size_t(width)));
        m_last.assign(bands, -1);
    }
    return Begin(width, height);
}

uint8_t* BandRowRoom::Row(int y)
{
    const int band = y / m_bandRows;
    std::vector<uint8_t>& room = m_room[size_t(band)];
    int& last = m_last[size_t(band)];
    if (last >= 0)
        Done(band, last, room.data());
    last = y;
    return room.data();
}

void BandRowRoom::Finish()
{
    for (size_t band = 0; band < m_last.size(); ++band)
        if (m_last[band] >= 0)
            Done(int(band), m_last[band], m_room[band].data());
}

}  // namespace platform

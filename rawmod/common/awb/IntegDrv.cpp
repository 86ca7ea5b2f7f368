// The integration unit's window set-up: the integration area and, inside it, the block grid's
// window scaled by the placement the camera was held in.
#include "awb/IntegDrv.h"

#include "awb/AwbLibrary.h"

namespace {

// Rows of the block grid come in steps of whole sensor line groups, which differ by codec.
int RowStep(const AwbGeneration& generation, uint32_t codec, bool alternative)
{
    if (alternative)
        return 16;
    const AwbCodecRows* rows = generation.RowsOf(codec);
    return rows ? rows->gridRowStep : 16;
}

}  // namespace

void IntegDrv::SetSensorArea(int16_t x, int16_t y, int16_t width, int16_t height)
{
    m_sensor = {x, int16_t(x + width), y, int16_t(y + height)};
}

int IntegDrv::SetWindow(uint16_t scale, int placement, const Area& from, bool alternative)
{
    if (m_library.generation().switches.windowShareOfFixedArea && !alternative)
        return SetShareWindow(scale, placement);
    m_integ = from;
    const int d = RowStep(m_library.generation(), m_library.play.GetCodec(), alternative);
    const uint16_t w = uint16_t(m_integ.x1 - m_integ.x0);
    const uint16_t h = uint16_t(m_integ.y1 - m_integ.y0);
    int width = w, height = h, left = m_integ.x0;
    const uint16_t scaledW = uint16_t((uint32_t(w) * scale + 512) >> 10);
    switch (placement) {
    case 0: {
        const uint16_t scaledH = uint16_t((uint32_t(h) * scale + 512) >> 10);
        height = d * ((scaledH + d / 2) / d);
        break;
    }
    case 1:
        width = (scaledW + 16) & ~31;
        break;
    case 3:
        width = (scaledW + 16) & ~31;
        left = m_integ.x1 - width;
        break;
    default:
        break;
    }
    m_block = {int16_t(left), int16_t(left + width), m_integ.y0, int16_t(m_integ.y0 + height)};
    return m_integ.y0 + height;
}

int IntegDrv::SetShareWindow(uint16_t scale, int placement)
{
    const AwbIntegArea& a = m_library.generation().integArea;
    // The width in whole 32-column units, the height in whole 32-row units.
    const uint16_t w = uint16_t((uint32_t(scale) * uint32_t(a.right - a.left) / 1024) & ~31u);
    int left = a.left, right = a.right, top = a.top;
    int h = a.bottom - a.top;
    switch (placement) {
    case 0:
        h = 32 * ((int(scale) * h / 1024) / 32);
        top = a.bottom - h;
        break;
    case 1:
        left = a.right - w;
        break;
    case 3:
        right = a.left + w;
        break;
    default:
        break;
    }
    m_integ = {int16_t(left), int16_t(right), int16_t(top), int16_t(top + h)};
    m_block = {};
    return h / 32 - 1;
}

void IntegDrv::GetIntegArea(int16_t* x, int16_t* y, int16_t* width, int16_t* height) const
{
    *x = m_integ.x0;
    *y = m_integ.y0;
    *width = int16_t(m_integ.x1 - m_integ.x0);
    *height = int16_t(m_integ.y1 - m_integ.y0);
}

void IntegDrv::GetBlockArea(int16_t* x, int16_t* y, int16_t* width, int16_t* height) const
{
    *x = m_block.x0;
    *y = m_block.y0;
    *width = int16_t(m_block.x1 - m_block.x0);
    *height = int16_t(m_block.y1 - m_block.y0);
}

uint32_t IntegDrv::GetPixelCount() const
{
    const uint16_t w = uint16_t(m_integ.x1 - m_integ.x0), h = uint16_t(m_integ.y1 - m_integ.y0);
    return uint32_t(w) * h / (m_library.generation().switches.pixelCountOverSixteen ? 16 : 8);
}

uint32_t IntegDrv::GetPixelCountLessRow() const
{
    // The height less one as the unit holds it: an empty area wraps to 65535 rows.
    const uint16_t w = uint16_t(m_integ.x1 - m_integ.x0), h = uint16_t(m_integ.y1 - m_integ.y0 - 1);
    return uint32_t(w) * h / (m_library.generation().switches.pixelCountOverSixteen ? 16 : 8);
}

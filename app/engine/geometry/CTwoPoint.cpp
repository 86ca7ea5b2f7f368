/*
 * Turns a pair's displacement into a length and an angle, stored in the record and also handed to
 * the caller.
 */
#include "geometry/CTwoPoint.h"

#include <cmath>

#include "geometry/Units.h"

void CTwoPoint<int>::CalcPoler(double* length, double* angle, const int& axis)
{
    double dx = double(m_ptFst.x - m_ptSnd.x);
    double dy = double(m_ptFst.y - m_ptSnd.y);
    m_dbLength = std::sqrt(dx * dx + dy * dy);
    m_dbAngle = RADtoDEG(std::atan(axis == 0 ? dy / dx : dx / dy));
    *length = m_dbLength;
    *angle = m_dbAngle;
}

// CMatrix: a small dense matrix of doubles in row-major order, for the 3x3 transform
// and camera matrices of the geometries and the projections.
#pragma once

#include "port/PointTypes.h"

class CMatrix {
public:
    CMatrix();
    // With null data the matrix has ones where row equals column, zeros elsewhere.
    CMatrix(const int& rows, const int& cols, const double* data);
    CMatrix(const CMatrix& other);
    virtual ~CMatrix();
    CMatrix& operator=(const CMatrix& other);

    void SetData(const double* data);
    // (columns, rows).
    CSize GetDimensions() const;
    // Out-of-range indices read or write nothing.
    void GetDataAt(const int& row, const int& col, double* out) const;
    void SetDataAt(const int& row, const int& col, const double& value);
    // Unchecked element access.
    double* GetDataAt(const int& row, const int& col);
    double* GetDataAt(const int& index);

    // Mismatched shapes: + and - keep the left operand's shape and combine only the elements
    // both hold; * sums only over the inner indices both hold.
    CMatrix operator+(const CMatrix& other) const;
    CMatrix operator-(const CMatrix& other) const;
    CMatrix operator*(const CMatrix& other) const;
    // Through a single-precision LU decomposition, so single-precision accurate. A
    // non-square matrix gives the empty 0 x 0 matrix; a singular one a meaningless result.
    CMatrix Inverse() const;

    int m_nRow;
    int m_nCol;
    double* m_pData;
};

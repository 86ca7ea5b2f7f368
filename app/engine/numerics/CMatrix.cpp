#include "numerics/CMatrix.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "numerics/LinearSolvers.h"
#include "port/Trace.h"

namespace {

// Negative dimensions would make the element count meaningless; they yield an empty matrix.
int ClampDimension(int n) { return n > 0 ? n : 0; }

double* AllocateElements(int rows, int cols) {
    const long long count = static_cast<long long>(rows) * cols;
    return count > 0 ? new double[static_cast<size_t>(count)] : nullptr;
}

// Element-wise + or - over the part both operands share; the rest of the left operand is
// carried over unchanged, so mismatched shapes never read past the right operand.
template <class Op>
CMatrix Combine(const CMatrix& left, const CMatrix& right, const char* message, Op op) {
    if (left.m_nRow != right.m_nRow || left.m_nCol != right.m_nCol) TRACE(message);
    CMatrix result(left);
    const int rows = std::min(left.m_nRow, right.m_nRow);
    const int cols = std::min(left.m_nCol, right.m_nCol);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            double& e = result.m_pData[r * left.m_nCol + c];
            e = op(e, right.m_pData[r * right.m_nCol + c]);
        }
    return result;
}

// Single-precision work area for Inverse, indexed from 1 as the solvers expect. Rows are
// n + 1 wide with column 0 unused, so no pointer is ever formed before a buffer's start.
// The geometries invert a 3 x 3 per mapped point: small sizes live on the stack.
class InverseWorkspace {
public:
    explicit InverseWorkspace(int n) {
        const size_t width = static_cast<size_t>(n) + 1;
        const size_t floats = width * width + width;  // matrix rows 0..n, then b
        const size_t rowPointers = width;
        if (n <= kSmall) {
            m_pFloats = m_floats;
            m_pRows = m_rows;
            m_pIndex = m_index;
        } else {
            m_heapFloats = std::make_unique<float[]>(floats);
            m_heapRows = std::make_unique<float*[]>(rowPointers);
            m_heapIndex = std::make_unique<int[]>(width);
            m_pFloats = m_heapFloats.get();
            m_pRows = m_heapRows.get();
            m_pIndex = m_heapIndex.get();
        }
        for (size_t r = 0; r < width; ++r) m_pRows[r] = m_pFloats + r * width;
        m_pB = m_pFloats + width * width;
    }

    float** a() { return m_pRows; }
    float* b() { return m_pB; }
    int* indx() { return m_pIndex; }

private:
    static constexpr int kSmall = 4;
    static constexpr int kSmallWidth = kSmall + 1;
    float m_floats[kSmallWidth * kSmallWidth + kSmallWidth];
    float* m_rows[kSmallWidth];
    int m_index[kSmallWidth];
    std::unique_ptr<float[]> m_heapFloats;
    std::unique_ptr<float*[]> m_heapRows;
    std::unique_ptr<int[]> m_heapIndex;
    float* m_pFloats;
    float** m_pRows;
    int* m_pIndex;
    float* m_pB;
};

}  // namespace

CMatrix::CMatrix() : m_nRow(0), m_nCol(0), m_pData(nullptr) {}

CMatrix::CMatrix(const int& rows, const int& cols, const double* data)
    : m_nRow(ClampDimension(rows)), m_nCol(ClampDimension(cols)),
      m_pData(AllocateElements(m_nRow, m_nCol)) {
    if (data) {
        SetData(data);
        return;
    }
    for (int r = 0; r < m_nRow; ++r)
        for (int c = 0; c < m_nCol; ++c) m_pData[r * m_nCol + c] = r == c ? 1.0 : 0.0;
}

CMatrix::CMatrix(const CMatrix& other)
    : m_nRow(other.m_nRow), m_nCol(other.m_nCol), m_pData(AllocateElements(m_nRow, m_nCol)) {
    SetData(other.m_pData);
}

CMatrix::~CMatrix() { delete[] m_pData; }

CMatrix& CMatrix::operator=(const CMatrix& other) {
    if (this == &other) return *this;
    // Same element count: the buffer is reused, which keeps repeated 3 x 3 assignments cheap.
    if (static_cast<long long>(m_nRow) * m_nCol !=
        static_cast<long long>(other.m_nRow) * other.m_nCol) {
        delete[] m_pData;
        m_pData = AllocateElements(other.m_nRow, other.m_nCol);
    }
    m_nRow = other.m_nRow;
    m_nCol = other.m_nCol;
    SetData(other.m_pData);
    return *this;
}

void CMatrix::SetData(const double* data) {
    // A null source would be read from; the elements are kept instead.
    if (!data || !m_pData) return;
    std::memmove(m_pData, data, sizeof(double) * static_cast<size_t>(m_nRow) * m_nCol);
}

CSize CMatrix::GetDimensions() const { return CSize(m_nCol, m_nRow); }

void CMatrix::GetDataAt(const int& row, const int& col, double* out) const {
    if (row < 0 || col < 0 || row > m_nRow - 1 || col > m_nCol - 1 || !out) return;
    *out = m_pData[row * m_nCol + col];
}

void CMatrix::SetDataAt(const int& row, const int& col, const double& value) {
    if (row < 0 || col < 0 || row > m_nRow - 1 || col > m_nCol - 1) return;
    m_pData[row * m_nCol + col] = value;
}

double* CMatrix::GetDataAt(const int& row, const int& col) { return m_pData + row * m_nCol + col; }

double* CMatrix::GetDataAt(const int& index) { return m_pData + index; }

CMatrix CMatrix::operator+(const CMatrix& other) const {
    return Combine(*this, other, "CMatrix operator+ > error",
                   [](double l, double r) { return l + r; });
}

CMatrix CMatrix::operator-(const CMatrix& other) const {
    return Combine(*this, other, "CMatrix operator- > error",
                   [](double l, double r) { return l - r; });
}

CMatrix CMatrix::operator*(const CMatrix& other) const {
    if (m_nCol != other.m_nRow) TRACE("CMatrix operator* > error");
    const int rows = std::min(m_nRow, other.m_nRow);
    const int cols = std::min(m_nCol, other.m_nCol);
    // Only the inner indices both operands hold take part, so a mismatch never reads past
    // the right operand's last row.
    const int inner = std::min(m_nCol, other.m_nRow);
    CMatrix result;
    result.m_nRow = rows;
    result.m_nCol = cols;
    result.m_pData = AllocateElements(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < inner; ++k)
                sum += m_pData[i * m_nCol + k] * other.m_pData[k * other.m_nCol + j];
            result.m_pData[i * cols + j] = sum;
        }
    return result;
}

CMatrix CMatrix::Inverse() const {
    const int n = m_nRow;
    // A non-square matrix has no inverse; the empty matrix says so without guessing a shape.
    if (n != m_nCol) {
        TRACE("CMatrix Inverse > error");
        return CMatrix();
    }
    if (n == 0) return CMatrix();

    InverseWorkspace work(n);
    float** a = work.a();
    float* b = work.b();
    int* indx = work.indx();
    for (int r = 1; r <= n; ++r) {
        indx[r] = r;  // a failed decomposition leaves indx alone: keep lubksb within range
        for (int c = 1; c <= n; ++c) a[r][c] = static_cast<float>(m_pData[(r - 1) * n + (c - 1)]);
    }
    float d = 1.0f;
    ludcmp(a, n, indx, &d);  // singular input simply yields a meaningless inverse

    CMatrix result;
    result.m_nRow = n;
    result.m_nCol = n;
    result.m_pData = AllocateElements(n, n);
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) b[i] = i == j ? 1.0f : 0.0f;
        lubksb(a, n, indx, b);
        for (int i = 1; i <= n; ++i) result.m_pData[(i - 1) * n + (j - 1)] = b[i];
    }
    return result;
}

// Single-precision least-squares routines in the classic textbook form: a vector for
// indices lo..hi is a pointer p with p[lo]..p[hi] the elements, a matrix an array of row
// pointers indexed the same way. Failures are reported by a 0 result, never by
// stopping the program.
#pragma once

float* vector(int lo, int hi);
int* ivector(int lo, int hi);
float** matrix(int rowLo, int rowHi, int colLo, int colHi);
void free_vector(float* v, int lo, int hi);
void free_ivector(int* v, int lo, int hi);
void free_matrix(float** m, int rowLo, int rowHi, int colLo, int colHi);

// LU decomposition of a[1..n][1..n] in place; 0 for a singular matrix.
int ludcmp(float** a, int n, int* indx, float* d);
// Solves with the decomposition; b[1..n] becomes the solution.
void lubksb(float** a, int n, int* indx, float* b);
// Gauss-Jordan elimination with full pivoting; 0 for a singular matrix.
int gaussj(float** a, int n, float** b, int m);
int covsrt(float** covar, int ma, int* lista, int mfit);
// General linear least squares. The basis values of data point i (1..ndata) are
// x[(i - 1) * ma + 1] .. x[(i - 1) * ma + ma].
int lfit(float* x, float* y, float* sig, int ndata, float* a, int ma, int* lista, int mfit,
         float** covar, float* chisq);

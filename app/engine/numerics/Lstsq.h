// Least-squares polynomial fit in double precision, indices from 0: y is approximated
// by coef[0] + coef[1] x + ... + coef[m] x^m. Returns 0 when m is not within 1..20 or
// not below n.
#pragma once

int lstsq(double* x, double* y, int n, int m, double* coef);

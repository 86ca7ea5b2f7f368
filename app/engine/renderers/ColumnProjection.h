// The vertical cylinder's projection of a run of columns of one row, from the products
// of each column worked out once per draw: ProjectCylinderPoint's values in its order,
// four columns at a time where the processor has AVX2, the same bytes on every processor.
#pragma once

#include "renderers/CRenderDib.h"

// The column products of a draw: seven rows of `count` doubles, one entry per column of
// R: c10 u, T0 X, T2 Z, T3 X, T5 Z, T6 X and T8 Z.
constexpr int kColumnTerms = 7;

// Columns first .. last - 1 (indices into the products) of the row whose height term is
// vy, into cx and cy from their first entries.
void ProjectColumns(const RenderGeometry& g, const ProjectionScale& s, double vy, double c12,
                    const double* terms, int count, int first, int last, double* cx,
                    double* cy);

// The same one column at a time, which the wide path must match byte for byte.
void ProjectColumnsPlain(const RenderGeometry& g, const ProjectionScale& s, double vy,
                         double c12, const double* terms, int count, int first, int last,
                         double* cx, double* cy);

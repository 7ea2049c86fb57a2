/*
 * Does the arithmetic of a small dense matrix, replacing the object's own contents with the
 * result. Transposing, multiplying, adding and inverting build that result in a separate matrix
 * and assign it at the end, so the operands stay readable throughout, even when a matrix is
 * multiplied by itself.
 */
#include "morvath/GeoMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

CGeoMatrix::CGeoMatrix(int rows, int cols)
{
  SetOrder(rows, cols);
}

void CGeoMatrix::SetOrder(int rows, int cols)
{
  // A negative order counts as 0 and gives an empty matrix.
  m_rows = rows > 0 ? rows : 0;
  m_cols = cols > 0 ? cols : 0;
  m_elements.assign(static_cast<size_t>(m_rows) * static_cast<size_t>(m_cols), 0.0);
}

void CGeoMatrix::SetZero()
{
  std::fill(m_elements.begin(), m_elements.end(), 0.0);
}

void CGeoMatrix::Transpose()
{
  CGeoMatrix t(m_cols, m_rows);
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_cols; ++c)
      t.Set(c, r, Get(r, c));
  *this = std::move(t);
}

CGeoMatrix& CGeoMatrix::operator*=(const CGeoMatrix& m)
{
  CGeoMatrix p(m_rows, m.m_cols);
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m.m_cols; ++c) {
      double sum = 0.0;
      for (int k = 0; k < m_cols; ++k)
        sum += Get(r, k) * m.Get(k, c);
      p.Set(r, c, sum);
    }
  *this = std::move(p);
  return *this;
}

CGeoMatrix& CGeoMatrix::operator+=(const CGeoMatrix& m)
{
  CGeoMatrix s(m_rows, m.m_cols);
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m.m_cols; ++c)
      s.Set(r, c, Get(r, c) + m.Get(r, c));
  *this = std::move(s);
  return *this;
}

CGeoMatrix& CGeoMatrix::operator*=(double f)
{
  for (double& v : m_elements)
    v *= f;
  return *this;
}

namespace {

void SwapRows(CGeoMatrix& m, int a, int b)
{
  for (int c = 0; c < m.ColOrder(); ++c) {
    const double t = m.Get(a, c);
    m.Set(a, c, m.Get(b, c));
    m.Set(b, c, t);
  }
}

// row[target] -= factor * row[source], from column `from` on.
void SubtractRow(CGeoMatrix& m, int target, int source, double factor, int from)
{
  for (int c = from; c < m.ColOrder(); ++c)
    m.Set(target, c, m.Get(target, c) - factor * m.Get(source, c));
}

} // namespace

int CGeoMatrix::Invert()
{
  if (m_rows != m_cols)
    return 0;
  const int n = m_rows;
  // Row operations turn a into the identity while inv, starting as the identity, receives the same
  // ones. For rows (0, 2) and (4, 0) the swap brings 4 up, and dividing by 4 and 2 leaves (0,
  // 0.25) and (0.5, 0).
  CGeoMatrix a(*this);
  CGeoMatrix inv(n, n);
  for (int i = 0; i < n; ++i)
    inv.Set(i, i, 1.0);
  for (int i = 0; i < n; ++i) {
    int p = i;
    for (int r = i + 1; r < n; ++r)
      if (std::fabs(a.Get(r, i)) > std::fabs(a.Get(p, i)))
        p = r;
    if (p != i) {
      SwapRows(a, i, p);
      SwapRows(inv, i, p);
    }
    const double pivot = a.Get(i, i);
    // The pivot is the largest entry left in the column, so zero means the matrix is singular. The
    // test is exact: tiny pivots pass.
    if (pivot == 0.0)
      return 0;
    // Columns left of i are already zero in a, but not in inv.
    for (int c = i; c < n; ++c)
      a.Set(i, c, a.Get(i, c) / pivot);
    for (int c = 0; c < n; ++c)
      inv.Set(i, c, inv.Get(i, c) / pivot);
    for (int k = i + 1; k < n; ++k) {
      const double f = a.Get(k, i);
      SubtractRow(a, k, i, f, i);
      SubtractRow(inv, k, i, f, 0);
    }
  }
  // Clears the entries above the diagonal; each pivot is now 1, so the entry itself is the factor.
  for (int i = n - 1; i >= 1; --i)
    for (int k = 0; k < i; ++k) {
      const double f = a.Get(k, i);
      SubtractRow(a, k, i, f, i);
      SubtractRow(inv, k, i, f, 0);
    }
  *this = std::move(inv);
  return 1;
}

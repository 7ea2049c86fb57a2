// Small dense matrix of doubles for the least-squares work of the transformation library
// (site calibration, resection) and for callers that solve their own small systems.
#pragma once

#include <cstddef>
#include <vector>

class CGeoMatrix {
public:
  CGeoMatrix() = default;
  CGeoMatrix(int rows, int cols);
  CGeoMatrix(const CGeoMatrix& other) = default;
  CGeoMatrix& operator=(const CGeoMatrix& other) = default;
  virtual ~CGeoMatrix() = default;

  // Drops the old elements and allocates rows x cols zeros.
  void SetOrder(int rows, int cols);
  int RowOrder() const { return m_rows; }
  int ColOrder() const { return m_cols; }

  // Indices are not checked: callers keep them below the order.
  void Set(int row, int col, double value)
  {
    m_elements[static_cast<std::size_t>(row * m_cols + col)] = value;
  }
  double Get(int row, int col) const { return m_elements[static_cast<std::size_t>(row * m_cols + col)]; }

  void SetZero();
  void Transpose();
  // this = this * m: this's rows, m's columns; the inner dimension is this's column count.
  CGeoMatrix& operator*=(const CGeoMatrix& m);
  // Element-wise sum; the result takes this's rows and m's columns (callers pass equal orders).
  CGeoMatrix& operator+=(const CGeoMatrix& m);
  CGeoMatrix& operator*=(double f);

  // Gauss-Jordan elimination with partial pivoting. 1 on success; 0 for a non-square matrix or
  // an exactly zero pivot, the matrix then unchanged.
  int Invert();

  void DebugTrace(unsigned short, unsigned short, wchar_t) const {}

private:
  std::vector<double> m_elements; // row-major, element (r, c) at r * cols + c
  int m_rows = 0;
  int m_cols = 0;
};

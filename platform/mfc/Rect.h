// The framework's geometry values: CPoint, CSize and CRect over POINT, SIZE and RECT.
//
// A CRect follows the GDI rule: left and top inside, right and bottom outside, so an
// empty rectangle has no width or no height. Set operations (IntersectRect, UnionRect,
// SubtractRect) treat empty rectangles as the empty set, as the window layer does.
#pragma once

#include "platform/base/WinTypes.h"

#include <algorithm>

// CPoint and CSize name types in their signatures that are defined further down. The operators
// that return such a type get their bodies only after it is complete.
class CSize;
class CRect;

// Adds no fields to POINT, so both have the same layout. CRect relies on that when it hands out
// its corners as CPoint references.
class CPoint : public POINT {
public:
  CPoint() noexcept : POINT{0, 0} {}
  CPoint(int x0, int y0) noexcept : POINT{x0, y0} {}
  CPoint(POINT p) noexcept : POINT(p) {}
  explicit CPoint(SIZE s) noexcept : POINT{s.cx, s.cy} {}
  // Coordinates packed as in a mouse message's LPARAM (signed 16-bit halves).
  explicit CPoint(LPARAM packed) noexcept : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}

  void Offset(int dx, int dy) noexcept { x += dx, y += dy; }
  void Offset(POINT p) noexcept { Offset(p.x, p.y); }
  void Offset(SIZE s) noexcept { Offset(s.cx, s.cy); }
  void SetPoint(int x0, int y0) noexcept { x = x0, y = y0; }

  bool operator==(POINT p) const noexcept { return x == p.x && y == p.y; }
  bool operator!=(POINT p) const noexcept { return !(*this == p); }
  void operator+=(SIZE s) noexcept { Offset(s); }
  void operator-=(SIZE s) noexcept { Offset(-s.cx, -s.cy); }
  void operator+=(POINT p) noexcept { Offset(p); }
  void operator-=(POINT p) noexcept { Offset(-p.x, -p.y); }
  CPoint operator+(SIZE s) const noexcept { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const noexcept { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator+(POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
  CPoint operator-() const noexcept { return CPoint(-x, -y); }
  inline CSize operator-(POINT p) const noexcept;
  // Both rectangle forms return the rectangle moved by this point. They read through r, which must
  // not be null.
  inline CRect operator+(const RECT* r) const noexcept;
  inline CRect operator-(const RECT* r) const noexcept;
};

class CSize : public SIZE {
public:
  CSize() noexcept : SIZE{0, 0} {}
  CSize(int cx0, int cy0) noexcept : SIZE{cx0, cy0} {}
  CSize(SIZE s) noexcept : SIZE(s) {}
  explicit CSize(POINT p) noexcept : SIZE{p.x, p.y} {}
  // Width comes from the low word and height from the high word, each read as signed 16 bits:
  // 0xFFFB000A gives cx 10 and cy -5.
  explicit CSize(DWORD packed) noexcept
      : SIZE{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))}
  {
  }

  void SetSize(int cx0, int cy0) noexcept { cx = cx0, cy = cy0; }
  bool operator==(SIZE s) const noexcept { return cx == s.cx && cy == s.cy; }
  bool operator!=(SIZE s) const noexcept { return !(*this == s); }
  void operator+=(SIZE s) noexcept { cx += s.cx, cy += s.cy; }
  void operator-=(SIZE s) noexcept { cx -= s.cx, cy -= s.cy; }
  CSize operator+(SIZE s) const noexcept { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const noexcept { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const noexcept { return CSize(-cx, -cy); }
  CPoint operator+(POINT p) const noexcept { return CPoint(cx + p.x, cy + p.y); }
  CPoint operator-(POINT p) const noexcept { return CPoint(cx - p.x, cy - p.y); }
  inline CRect operator+(const RECT* r) const noexcept;
  inline CRect operator-(const RECT* r) const noexcept;
};

inline CSize CPoint::operator-(POINT p) const noexcept
{
  return CSize(x - p.x, y - p.y);
}

// Nothing here keeps the sides in order: Width and Height turn negative when left exceeds right or
// top exceeds bottom, until NormalizeRect swaps them.
class CRect : public RECT {
public:
  CRect() noexcept : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
  CRect(const RECT& r) noexcept : RECT(r) {}
  // Copies through the pointer, so r must not be null.
  CRect(LPCRECT r) noexcept : RECT(*r) {}
  CRect(POINT p, SIZE s) noexcept : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  CRect(POINT topLeft, POINT bottomRight) noexcept : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
  {
  }

  int Width() const noexcept { return right - left; }
  int Height() const noexcept { return bottom - top; }
  CSize Size() const noexcept { return CSize(Width(), Height()); }
  // A view of the adjacent left and top fields, not a copy: writing TopLeft().x changes left. The
  // reference is valid only as long as the rectangle. BottomRight does the same with right and
  // bottom.
  CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
  // The division drops the fraction toward zero, so 0 to 5 centers at 2 and -5 to 0 at -2. The sum
  // is formed first and has to fit in a LONG.
  CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
  void SwapLeftRight() noexcept { std::swap(left, right); }

  operator LPRECT() noexcept { return this; }
  operator LPCRECT() const noexcept { return this; }

  // Sides in the wrong order count as empty too. IsRectNull is narrower: (5, 5, 5, 5) is empty but
  // not null.
  BOOL IsRectEmpty() const noexcept { return left >= right || top >= bottom; }
  BOOL IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  BOOL PtInRect(POINT p) const noexcept { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  // Compares coordinates, not areas, so two empty rectangles at different places are unequal.
  BOOL EqualRect(LPCRECT r) const noexcept
  {
    return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
  }

  void SetRect(int l, int t, int r, int b) noexcept { left = l, top = t, right = r, bottom = b; }
  void SetRect(POINT topLeft, POINT bottomRight) noexcept
  {
    SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
  // The cast selects RECT's own assignment. A plain *this = *r would pick CRect's operator=, which
  // calls CopyRect again without end.
  void CopyRect(LPCRECT r) noexcept { *static_cast<RECT*>(this) = *r; }

  // Each side moves outward, so the width grows by twice dx. Negative amounts shrink, and
  // shrinking past the middle leaves the sides crossed, which IsRectEmpty reports as empty.
  void InflateRect(int dx, int dy) noexcept { left -= dx, top -= dy, right += dx, bottom += dy; }
  void InflateRect(SIZE s) noexcept { InflateRect(s.cx, s.cy); }
  // Here r holds four margins, not a position.
  void InflateRect(LPCRECT r) noexcept { InflateRect(r->left, r->top, r->right, r->bottom); }
  void InflateRect(int l, int t, int r, int b) noexcept { left -= l, top -= t, right += r, bottom += b; }
  void DeflateRect(int dx, int dy) noexcept { InflateRect(-dx, -dy); }
  void DeflateRect(SIZE s) noexcept { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(LPCRECT r) noexcept { InflateRect(-r->left, -r->top, -r->right, -r->bottom); }
  void DeflateRect(int l, int t, int r, int b) noexcept { InflateRect(-l, -t, -r, -b); }
  void OffsetRect(int dx, int dy) noexcept { left += dx, right += dx, top += dy, bottom += dy; }
  void OffsetRect(POINT p) noexcept { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) noexcept { OffsetRect(s.cx, s.cy); }
  // right has to change first, while left still holds the old value, or the width would be lost:
  // 10 to 30 moved to 5 sets right to 25, then left to 5.
  void MoveToX(int x) noexcept { right += x - left, left = x; }
  void MoveToY(int y) noexcept { bottom += y - top, top = y; }
  void MoveToXY(int x, int y) noexcept { MoveToX(x), MoveToY(y); }
  void MoveToXY(POINT p) noexcept { MoveToXY(p.x, p.y); }
  // Orders each axis on its own, so a drag from (30, 5) to (10, 20) becomes (10, 5, 30, 20).
  void NormalizeRect() noexcept
  {
    if (left > right)
      std::swap(left, right);
    if (top > bottom)
      std::swap(top, bottom);
  }

  // The common part; empty (all zero) when there is none. FALSE when empty.
  BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept
  {
    // The arguments are computed before SetRect writes, so a or b may be this very rectangle, as
    // in operator&=. (0, 0, 10, 10) and (5, 5, 20, 20) give (5, 5, 10, 10); operands that don't
    // overlap give touching or crossed sides, which the next test catches.
    SetRect(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom));
    if (IsRectEmpty()) {
      SetRectEmpty();
      return FALSE;
    }
    return TRUE;
  }
  // The smallest rectangle holding both; an empty operand does not count.
  BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept
  {
    const CRect ra(a), rb(b);
    if (ra.IsRectEmpty() && rb.IsRectEmpty()) {
      SetRectEmpty();
      return FALSE;
    }
    // An empty operand has to be left out before the minima are taken, or (0, 0, 0, 0) would
    // stretch (5, 5, 9, 9) back to the origin.
    if (ra.IsRectEmpty())
      return CopyRect(b), TRUE;
    if (rb.IsRectEmpty())
      return CopyRect(a), TRUE;
    SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom));
    return TRUE;
  }
  // `a` less `b` when the result is a rectangle (b covers a whole side of a); otherwise a.
  BOOL SubtractRect(LPCRECT a, LPCRECT b) noexcept
  {
    // The work is done on a copy, and this object is written only once the operands are no longer
    // needed, so either may be this rectangle.
    CRect r(a);
    CRect cut;
    if (r.IsRectEmpty()) {
      SetRectEmpty();
      return FALSE;
    }
    // The cut is the part of b inside a. It must span a's full height or width and touch a side to
    // leave one rectangle: (0, 0, 10, 10) less (5, 0, 20, 10) cuts (5, 0, 10, 10) and leaves (0,
    // 0, 5, 10). A strip through the middle changes nothing.
    if (cut.IntersectRect(a, b)) {
      if (cut.top == r.top && cut.bottom == r.bottom) {
        // When b covers all of a, this sets left equal to right, and the empty test at the end
        // turns the result into zeros and FALSE.
        if (cut.left == r.left)
          r.left = cut.right;
        else if (cut.right == r.right)
          r.right = cut.left;
      } else if (cut.left == r.left && cut.right == r.right) {
        if (cut.top == r.top)
          r.top = cut.bottom;
        else if (cut.bottom == r.bottom)
          r.bottom = cut.top;
      }
    }
    CopyRect(r);
    if (IsRectEmpty()) {
      SetRectEmpty();
      return FALSE;
    }
    return TRUE;
  }

  CRect& operator=(const RECT& r) noexcept { return CopyRect(&r), *this; }
  bool operator==(const RECT& r) const noexcept { return EqualRect(&r); }
  bool operator!=(const RECT& r) const noexcept { return !EqualRect(&r); }
  void operator+=(POINT p) noexcept { OffsetRect(p); }
  void operator+=(SIZE s) noexcept { OffsetRect(s); }
  // A rectangle operand changes the four margins, while a point or size operand moves the whole
  // rectangle.
  void operator+=(LPCRECT r) noexcept { InflateRect(r); }
  void operator-=(POINT p) noexcept { OffsetRect(-p.x, -p.y); }
  void operator-=(SIZE s) noexcept { OffsetRect(-s.cx, -s.cy); }
  void operator-=(LPCRECT r) noexcept { DeflateRect(r); }
  void operator&=(const RECT& r) noexcept { IntersectRect(this, &r); }
  void operator|=(const RECT& r) noexcept { UnionRect(this, &r); }
  CRect operator+(POINT p) const noexcept
  {
    CRect c(*this);
    c.OffsetRect(p);
    return c;
  }
  CRect operator-(POINT p) const noexcept
  {
    CRect c(*this);
    c.OffsetRect(-p.x, -p.y);
    return c;
  }
  CRect operator+(SIZE s) const noexcept
  {
    CRect c(*this);
    c.OffsetRect(s);
    return c;
  }
  CRect operator-(SIZE s) const noexcept
  {
    CRect c(*this);
    c.OffsetRect(-s.cx, -s.cy);
    return c;
  }
  // (10, 10, 20, 20) plus the margins (1, 2, 3, 4) gives (9, 8, 23, 24).
  CRect operator+(LPCRECT r) const noexcept
  {
    CRect c(*this);
    c.InflateRect(r);
    return c;
  }
  CRect operator-(LPCRECT r) const noexcept
  {
    CRect c(*this);
    c.DeflateRect(r);
    return c;
  }
  CRect operator&(const RECT& r) const noexcept
  {
    CRect c;
    c.IntersectRect(this, &r);
    return c;
  }
  CRect operator|(const RECT& r) const noexcept
  {
    CRect c;
    c.UnionRect(this, &r);
    return c;
  }
  // Scales every coordinate by num/div with rounding, as MulDiv does.
  CRect MulDiv(int num, int div) const noexcept
  {
    auto md = [&](LONG v) {
      // The product of two 32-bit values fits in 64 bits. Adding half the divisor away from zero
      // makes the truncating division round to nearest: 5 by 1/2 gives (5 + 1) / 2 = 3, and -5
      // gives -3.
      const long long p = static_cast<long long>(v) * num;
      const long long h = (div < 0 ? -div : div) / 2;
      return static_cast<LONG>((p >= 0 ? p + h : p - h) / div);
    };
    // A zero divisor is caught before md can divide by it; the four -1 values that come back count
    // as an empty rectangle.
    return div == 0 ? CRect(-1, -1, -1, -1) : CRect(md(left), md(top), md(right), md(bottom));
  }
};

inline CRect CPoint::operator+(const RECT* r) const noexcept
{
  return CRect(r) + *this;
}
// The operands trade places: the result is the rectangle moved back by the point, so (3, 4) minus
// (10, 10, 20, 20) gives (7, 6, 17, 16).
inline CRect CPoint::operator-(const RECT* r) const noexcept
{
  return CRect(r) - *this;
}
inline CRect CSize::operator+(const RECT* r) const noexcept
{
  return CRect(r) + *this;
}
inline CRect CSize::operator-(const RECT* r) const noexcept
{
  return CRect(r) - *this;
}

// The anchored child layout: a mix-in over a window class that keeps its children in place as the
// window is resized. Each anchored child has its four edges tied to fractions (percent) of the
// parent's client size plus fixed offsets; every size change moves all anchored children. The
// window also gets a minimum tracking size (its size at the first size message) and, when set, a
// maximum one and a maximised place.
#pragma once

#include "platform/mfc/Afx.h"

#include <cstdint>
#include <map>
#include <vector>

struct RDI_t {
  int leftPercent, topPercent, leftOffset, topOffset, rightPercent, bottomPercent, rightOffset, bottomOffset;
};

// Add-anchor's refusal: left and top both -1.
constexpr int kAnchorRefused = -256;

// MulDiv's rounding of size x percent / 100.
inline int AnchorScale(int size, int percent)
{
  const int64_t product = static_cast<int64_t>(size) * percent;
  return static_cast<int>(product >= 0 ? (product + 50) / 100 : -((-product + 50) / 100));
}

template <class Base> class CExtWA : public Base {
public:
  enum : uint8_t { kInitialised = 1, kMaxTrack = 2, kMinTrack = 4, kMaxPosition = 8 };

  using Base::Base;

  // Ties the child's edges to fractions of the client size: 1 stored, 0 nothing (not a child of
  // this window), kAnchorRefused for left and top both -1. Right and bottom both -1 take left
  // and top (the child moves and keeps its size).
  virtual int AddAnchor(HWND child, int left, int top, int right, int bottom)
  {
    if (left == -1 && top == -1)
      return kAnchorRefused;
    HWND self = this->GetSafeHwnd();
    if (!::IsWindow(self) || !::IsWindow(child) || ::GetParent(child) != self)
      return 0;
    if (right == -1 && bottom == -1) {
      right = left;
      bottom = top;
    }
    RECT client{}, r{};
    ::GetClientRect(self, &client);
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, self, reinterpret_cast<POINT*>(&r), 2);
    const int w = client.right, h = client.bottom;
    m_anchors[child] = RDI_t{left,  top,   static_cast<int>(r.left - w * left / 100), static_cast<int>(r.top - h * top / 100),
                             right, bottom, static_cast<int>(r.right - w * right / 100),
                             static_cast<int>(r.bottom - h * bottom / 100)};
    return 1;
  }
  int AddAnchor(UINT id, int left, int top, int right, int bottom)
  {
    HWND self = this->GetSafeHwnd();
    return AddAnchor(self ? ::GetDlgItem(self, static_cast<int>(id)) : nullptr, left, top, right, bottom);
  }

  // Moves every anchored child for a client size (-1: the current one); children that are no
  // longer windows leave the map.
  virtual void Relayout(int width = -1, int height = -1)
  {
    if (m_anchors.empty())
      return;
    RECT client{};
    ::GetClientRect(this->GetSafeHwnd(), &client);
    if (width < 0)
      width = client.right;
    if (height < 0)
      height = client.bottom;
    std::vector<HWND> gone;
    for (const auto& [child, a] : m_anchors) {
      if (!::IsWindow(child)) {
        gone.push_back(child);
        continue;
      }
      const int x = AnchorScale(width, a.leftPercent) + a.leftOffset, y = AnchorScale(height, a.topPercent) + a.topOffset;
      const int right = AnchorScale(width, a.rightPercent) + a.rightOffset,
                bottom = AnchorScale(height, a.bottomPercent) + a.bottomOffset;
      RECT now{};
      ::GetWindowRect(child, &now);
      ::MapWindowPoints(nullptr, this->GetSafeHwnd(), reinterpret_cast<POINT*>(&now), 2);
      const bool moved = now.left != x || now.top != y, sized = now.right - now.left != right - x ||
                                                                now.bottom - now.top != bottom - y;
      if (!moved && !sized)
        continue;
      UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
      if (!moved)
        flags |= SWP_NOMOVE;
      if (!sized)
        flags |= SWP_NOSIZE;
      ::SetWindowPos(child, nullptr, x, y, right - x, bottom - y, flags);
    }
    for (HWND child : gone)
      m_anchors.erase(child);
  }

  virtual void FillTrackingSizes(MINMAXINFO* info)
  {
    if (m_flags & kMinTrack)
      info->ptMinTrackSize = POINT{m_minWidth, m_minHeight};
    if (m_flags & kMaxTrack)
      info->ptMaxTrackSize = POINT{m_maxWidth, m_maxHeight};
    if (m_flags & kMaxPosition) {
      info->ptMaxPosition = POINT{m_maxX, m_maxY};
      info->ptMaxSize = POINT{m_maxedWidth, m_maxedHeight};
    }
  }

  void SetMinTrackSize(int width, int height)
  {
    m_minWidth = width;
    m_minHeight = height;
    m_flags |= kMinTrack;
  }
  void SetMaxTrackSize(int width, int height)
  {
    m_maxWidth = width;
    m_maxHeight = height;
    m_flags |= kMaxTrack;
  }
  bool IsAnchored(HWND child) const { return m_anchors.count(child) != 0; }
  size_t AnchorCount() const { return m_anchors.size(); }
  uint8_t LayoutFlags() const { return m_flags; }

protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
  {
    if (message == WM_GETMINMAXINFO) {
      if (m_flags & kInitialised)
        FillTrackingSizes(reinterpret_cast<MINMAXINFO*>(l));
      return 0;
    }
    const LRESULT result = Base::WindowProc(message, w, l);
    if (message == WM_SIZE)
      OnAnchoredSize(static_cast<UINT>(w), LOWORD(l), HIWORD(l));
    else if (message == WM_NCDESTROY)
      m_anchors.clear();
    return result;
  }

private:
  void OnAnchoredSize(UINT kind, int width, int height)
  {
    if (kind == SIZE_MINIMIZED)
      return;
    if (!(m_flags & kInitialised)) {
      RECT outer{};
      ::GetWindowRect(this->GetSafeHwnd(), &outer);
      m_minWidth = outer.right - outer.left;
      m_minHeight = outer.bottom - outer.top;
      m_flags |= kInitialised;
      Relayout(width, height);
      return;
    }
    if (kind == SIZE_MAXSHOW || kind == SIZE_MAXHIDE)
      return;
    Relayout(width, height);
  }

  uint8_t m_flags = kMinTrack;
  int m_minWidth = 0, m_minHeight = 0, m_maxWidth = 0, m_maxHeight = 0;
  int m_maxX = 0, m_maxY = 0, m_maxedWidth = 0, m_maxedHeight = 0;
  std::map<HWND, RDI_t> m_anchors;
};

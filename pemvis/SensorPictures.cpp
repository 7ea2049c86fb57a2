/*
 * Keeps one memory context per loaded picture, with its bitmap left selected, so that drawing is a
 * single transparent stretch from that context. Load fills the map; measuring and drawing go
 * through Find, which turns away ids that failed to load.
 */
#include "pemvis/SensorPictures.h"

#include "platform/mfc/Afx.h"
#include "zentha/DrawingHelpers.h"

struct SensorPictures::Picture {
  CDC dc;
  CBitmap bitmap;
  CBitmap* previous = nullptr; // set when the picture was found and selected
  int width = 0;
  int height = 0;
};

SensorPictures::SensorPictures() = default;

SensorPictures::~SensorPictures()
{
  for (auto& [id, p] : m_pictures) {
    // A bitmap can't be deleted while it is selected into a context, so the context's first bitmap
    // goes back before either is deleted.
    if (p->previous)
      p->dc.SelectObject(p->previous);
    if (p->dc.GetSafeHdc())
      p->dc.DeleteDC();
    p->bitmap.DeleteObject();
  }
}

void SensorPictures::Load(CWnd* window, UINT id)
{
  if (m_pictures.count(id))
    return;
  auto p = std::make_unique<Picture>();
  const HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
  HDC screen = ::GetDC(hwnd);
  p->dc.CreateCompatibleDC(CDC::FromHandle(screen));
  if (p->bitmap.LoadBitmap(id)) {
    BITMAP bm{};
    p->bitmap.GetBitmap(&bm);
    p->width = bm.bmWidth;
    p->height = bm.bmHeight;
    p->previous = p->dc.SelectObject(&p->bitmap);
  }
  ::ReleaseDC(hwnd, screen);
  // A failed load is stored too, with previous left null, so another Load of the same id returns
  // early and doesn't search the resources again.
  m_pictures[id] = std::move(p);
}

const SensorPictures::Picture* SensorPictures::Find(UINT id) const
{
  auto it = m_pictures.find(id);
  return it != m_pictures.end() && it->second->previous ? it->second.get() : nullptr;
}

int SensorPictures::Width(UINT id) const
{
  const Picture* p = Find(id);
  return p ? p->width : 0;
}

int SensorPictures::Height(UINT id) const
{
  const Picture* p = Find(id);
  return p ? p->height : 0;
}

void SensorPictures::Draw(CDC& dc, UINT id, int x, int y, int w, int h, COLORREF key) const
{
  const Picture* p = Find(id);
  if (!p || p->width <= 0 || p->height <= 0 || w <= 0 || h <= 0)
    return;
  _transparentblt(dc.GetSafeHdc(), x, y, w, h, p->dc.GetSafeHdc(), 0, 0, p->width, p->height,
                  key);
}

void SensorPictures::Draw(CDC& dc, UINT id, int x, int y, COLORREF key) const
{
  Draw(dc, id, x, y, Width(id), Height(id), key);
}

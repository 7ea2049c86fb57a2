// The picture of an excavator page or dialog that is not a picture page: a bitmap resource placed
// over a hidden placeholder control, painted with pure blue left unpainted.
#pragma once

#include "platform/mfc/Afx.h"

namespace excavator_pages {

class PagePicture {
public:
  PagePicture(int placeholderId, int bitmapId) : m_placeholderId(placeholderId), m_bitmapId(bitmapId) {}
  ~PagePicture() { Release(); }
  PagePicture(const PagePicture&) = delete;
  PagePicture& operator=(const PagePicture&) = delete;

  // When the window opens (again): the bitmap loaded over the placeholder.
  void Load(CWnd& window);
  // From the window's paint handler.
  void Paint(CWnd& window);
  // When the window is destroyed.
  void Release();

  bool Loaded() const { return m_oldBitmap != nullptr; }
  int BitmapId() const { return m_bitmapId; }

private:
  int m_placeholderId;
  int m_bitmapId;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_rect{};
};

} // namespace excavator_pages

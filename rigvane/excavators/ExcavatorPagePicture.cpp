/*
 * Keeps one picture's drawing objects together over the shared setup-page helpers, with a non-null
 * m_oldBitmap as the sign that a picture is loaded.
 */
#include "rigvane/excavators/ExcavatorPagePicture.h"

#include "rigvane/setup/RigvanePage.h"

namespace excavator_pages {

void PagePicture::Load(CWnd& window)
{
  Release();
  SetupPagePicture(window, m_placeholderId, m_bitmapId, m_memDC, m_bitmap, m_oldBitmap, m_rect);
}

void PagePicture::Paint(CWnd& window)
{
  // Constructed even without a picture, because it validates the window's update region.
  CPaintDC dc(&window);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_rect);
}

void PagePicture::Release()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

} // namespace excavator_pages

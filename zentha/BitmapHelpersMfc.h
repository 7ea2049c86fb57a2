// The bitmap helpers for the framework's DC, bitmap and region objects, as the controls and
// overlay windows call them. Header only: a library that includes it links the framework.
#pragma once

#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/BitmapHelpers.h"

namespace qelv_util::mfc {

inline bool RotateBitmap(CDC* dc, CBitmap* bmp, float degrees)
{
  return dc && bmp && RotateBitmap(dc->GetSafeHdc(), static_cast<HBITMAP>(bmp->GetSafeHandle()), degrees);
}

inline BYTE* GetDIBits(CBitmap& bmp, BITMAPINFOHEADER& header)
{
  return GetDIBits(static_cast<HBITMAP>(bmp.GetSafeHandle()), header);
}

// An empty `rgn` is created; a region it already holds is replaced.
inline bool RegionFromBitmap(CRgn& rgn, CBitmap& bmp, COLORREF transparent)
{
  HRGN handle = static_cast<HRGN>(rgn.GetSafeHandle());
  const bool created = handle == nullptr;
  if (!RegionFromBitmap(handle, static_cast<HBITMAP>(bmp.GetSafeHandle()), transparent))
    return false;
  if (created)
    rgn.Attach(handle);
  return true;
}

} // namespace qelv_util::mfc

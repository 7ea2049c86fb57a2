// Bitmap helpers of the custom-drawn user interface: rotating a bitmap's picture, reading its
// pixels, turning it into a window region (the overlay windows' shapes) and saving it to an
// image file for diagnosis. They work on GDI handles; the framework's bitmap, region and DC
// objects pass theirs.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "platform/gui/GdiTypes.h"

namespace qelv_util::mfc {

// Rotates the picture inside `bmp` about its centre by `degrees` (positive turns clockwise on
// the screen), in place; uncovered pixels take 0x008080. False, with nothing changed, when
// degrees is 0, `dc` or `bmp` is null, or the advanced graphics mode cannot be set. `dc` is a
// DC the bitmap is compatible with; `bmp` must not be selected into a DC.
bool RotateBitmap(HDC dc, HBITMAP bmp, float degrees);

// The pixels of `bmp` as an uncompressed top-down DIB with the bitmap's own planes and bits
// per pixel; each row is padded to a multiple of 4 bytes (at least 4). The buffer is made with
// new[] and belongs to the caller; null when not every row could be read. `header` receives
// the 40-byte header used (negative height).
BYTE* GetDIBits(HBITMAP bmp, BITMAPINFOHEADER& header);

// Makes `rgn` the union of the pixels of `bmp` that are not of colour `transparent`, one
// rectangle per run of such pixels in a row. A null `rgn` receives a new region (the caller
// deletes it); a region already there is emptied and reused. False when the pixels cannot be
// read; `rgn` is then unchanged.
bool RegionFromBitmap(HRGN& rgn, HBITMAP bmp, COLORREF transparent);

// Writes the bitmap to `path` in the format its extension names: ".bmp" or ".dib" (the
// bitmap's own depth) or ".png". Other extensions and errors write nothing. A diagnostic aid.
void DumpBitmap(HBITMAP bmp, const CString& path);

} // namespace qelv_util::mfc

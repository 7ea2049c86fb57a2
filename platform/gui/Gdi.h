// GDI as a whole: regions, drawing objects, device contexts, bitmaps and DIB sections, BMP
// files, fonts and text, and printing to PDF.
//
// Behaviour in brief:
// - Integer coordinates; rectangles exclude their right and bottom edges; LineTo and
//   Polyline leave out the last pixel of each segment; lines and fills are aliased, text is
//   greyscale-antialiased.
// - Every drawing call honours the DC's binary raster operation (SetROP2), clip region,
//   mapping mode and (in GM_ADVANCED) world transform; blits compute any ternary raster
//   operation per pixel, convert between monochrome and colour as GDI does, and
//   stretch by nearest pixel in every stretch mode.
// - DIB sections of every depth are drawn on in place (see Bitmap.h).
// - Deleting a selected object is deferred until it is deselected (see GdiObjects.h).
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Font.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/GdiPrint.h"
#include "platform/gui/GdiTypes.h"
#include "platform/gui/Region.h"

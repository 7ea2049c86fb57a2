// Device contexts as the layer holds them (internal).
//
// All drawing ends on a `Canvas`: the pixels of the bitmap selected into a memory DC, the
// 32-bit image surface of a window or of the screen, or a printer page. A DC's device point
// (0, 0) sits at `origin` on that canvas; clip regions are kept in canvas pixels.
#pragma once

#include "platform/gui/BitmapInternal.h"

#include <memory>

namespace platform::gui::detail {

enum class DcKind { Memory, Surface, Screen, Printer };

struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  int graphicsMode = GM_COMPATIBLE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT current{0, 0};
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  SIZE windowExt{1, 1};
  SIZE viewportExt{1, 1};
  POINT brushOrg{0, 0};
  XFORM world{1, 0, 0, 1, 0, 0};
  cairo_region_t* clip = nullptr; // application clip, device coordinates; null = none
};

// Pixels a DC draws on; Get/Set take canvas coordinates and 0x00RRGGBB values.
class Canvas {
public:
  Canvas() = default;
  explicit Canvas(BitmapObject* bitmap);
  explicit Canvas(cairo_surface_t* surface);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool Valid() const { return width > 0 && height > 0; }
  std::uint32_t Get(int x, int y) const { return row32 ? Row32(y)[x] & 0xFFFFFF : bitmap->Get(x, y); }
  void Set(int x, int y, std::uint32_t p)
  {
    if (row32)
      Row32(y)[x] = (p & 0xFFFFFF) | alphaBits;
    else
      bitmap->Set(x, y, p);
  }
  // The alpha byte of 32-bit pixels (255 for other formats).
  std::uint32_t Alpha(int x, int y) const
  {
    if (row32)
      return Row32(y)[x] >> 24;
    if (bitmap->bpp == 32)
      return bitmap->Row(y)[4 * x + 3];
    return 255;
  }
  // A colour as this canvas can hold it (key colours compare in the canvas's own format).
  std::uint32_t Quantise(std::uint32_t p) const { return row32 ? p & 0xFFFFFF : bitmap->Quantise(p); }
  std::uint32_t* Row32(int y) const { return reinterpret_cast<std::uint32_t*>(data + y * stride); }
  bool Mono() const { return bitmap && bitmap->bpp == 1; }

  int width = 0;
  int height = 0;
  bool row32 = false;          // rows of 32-bit pixels at data + y * stride
  std::uint32_t alphaBits = 0; // window surfaces are opaque: 0xFF000000
  std::uint8_t* data = nullptr;
  std::ptrdiff_t stride = 0;
  BitmapObject* bitmap = nullptr;
  cairo_surface_t* surface = nullptr;
};

class PrinterJob;
struct PrinterJobDeleter {
  void operator()(PrinterJob* job) const;
};

class DcObject : public GdiObject {
public:
  explicit DcObject(DcKind k) : GdiObject(k == DcKind::Memory ? OBJ_MEMDC : OBJ_DC), kind(k) {}
  ~DcObject() override;

  DcKind kind;
  DcState s;
  std::vector<DcState> saved;
  cairo_surface_t* surface = nullptr; // window or screen surface (a reference is held)
  POINT origin{0, 0};
  cairo_region_t* baseClip = nullptr; // canvas pixels; null = the whole canvas
  HWND window = nullptr;
  HBITMAP defaultBitmap = nullptr; // the 1 x 1 monochrome bitmap of a memory DC
  int dpi = 96;
  std::unique_ptr<PrinterJob, PrinterJobDeleter> printer;
  SIZE page{0, 0}; // a memory DC drawing a printed page (a preview): the page's pixels

  // The canvas the DC draws on now (may be invalid: a printer outside a page).
  std::unique_ptr<Canvas> OpenCanvas() const;
  // Canvas size in pixels.
  SIZE CanvasSize() const;
  // The region drawing may touch, in canvas pixels (caller destroys it).
  cairo_region_t* EffectiveClip() const;

  // Logical to canvas coordinates and back.
  POINT ToCanvas(double x, double y) const;
  void ToCanvasF(double& x, double& y) const;
  POINT ToLogical(int cx, int cy) const;
  // Logical lengths to device pixels along each axis (absolute).
  double ScaleX() const;
  double ScaleY() const;
};

DcObject* DcOf(HDC dc);

// The page of a printer DC (a 32-bit bitmap), or null outside StartPage/EndPage.
BitmapObject* PrinterPage(const DcObject& dc);
void DestroyPrinterJob(DcObject& dc);
// The printable page of a printer DC in pixels.
SIZE PrinterPageSize(const DcObject& dc);

} // namespace platform::gui::detail

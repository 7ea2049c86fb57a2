/*
 * Prints to PDF by drawing each page on a 32-bit bitmap and then painting that bitmap as one image
 * on a cairo PDF page. The order is CreatePdfDC, StartDocW, then StartPage and EndPage for each
 * sheet, and finally EndDoc or AbortDoc. The job hangs on the printer DC and its two pointers are
 * its state: pdf is set while a document is open, page while a sheet is. Calls that don't fit that
 * state answer SP_ERROR.
 */
#include "platform/gui/GdiPrint.h"

#include "platform/base/Path.h"
#include "platform/gui/Dc.h"
#include "platform/gui/DcObject.h"

#include <cairo-pdf.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace platform::gui::detail;

namespace platform::gui::detail {

class PrinterJob {
public:
  std::string path;
  double widthMm = 210;
  double heightMm = 297;
  cairo_surface_t* pdf = nullptr;
  std::unique_ptr<BitmapObject> page;

  // Millimetres to pixels through inches: 210 mm at 300 dpi is 2480.3, so 2480.
  int PageWidth(int dpi) const { return static_cast<int>(std::lround(widthMm / 25.4 * dpi)); }
  int PageHeight(int dpi) const { return static_cast<int>(std::lround(heightMm / 25.4 * dpi)); }
  void Close(bool keep)
  {
    page.reset();
    if (pdf) {
      cairo_surface_finish(pdf);
      cairo_surface_destroy(pdf);
      pdf = nullptr;
      // The file is removed only if a document was open, so a finished PDF survives when its DC is
      // destroyed later.
      if (!keep)
        std::remove(path.c_str());
    }
  }
};

void PrinterJobDeleter::operator()(PrinterJob* job) const
{
  delete job;
}

BitmapObject* PrinterPage(const DcObject& dc)
{
  return dc.printer ? dc.printer->page.get() : nullptr;
}

SIZE PrinterPageSize(const DcObject& dc)
{
  if (!dc.printer)
    return SIZE{0, 0};
  return SIZE{dc.printer->PageWidth(dc.dpi), dc.printer->PageHeight(dc.dpi)};
}

void DestroyPrinterJob(DcObject& dc)
{
  // A DC destroyed in the middle of a document discards the partial file.
  if (dc.printer)
    dc.printer->Close(false);
  dc.printer.reset();
}

} // namespace platform::gui::detail

namespace {

PrinterJob* JobOf(HDC dc)
{
  DcObject* d = DcOf(dc);
  return d && d->kind == DcKind::Printer ? d->printer.get() : nullptr;
}

} // namespace

namespace platform::gui {

HDC CreatePdfDC(const wchar_t* path, double widthMm, double heightMm, int dpi)
{
  if (!path || !*path || widthMm <= 0 || heightMm <= 0 || widthMm > 5000 || heightMm > 5000 || dpi < 72 ||
      dpi > 1200)
    return nullptr;
  auto dc = std::make_unique<DcObject>(DcKind::Printer);
  dc->dpi = dpi;
  dc->printer.reset(new PrinterJob);
  dc->printer->path = platform::MapPath(path);
  dc->printer->widthMm = widthMm;
  dc->printer->heightMm = heightMm;
  HDC handle = static_cast<HDC>(RegisterObject(std::move(dc)));
  // Default objects, as every DC starts with them.
  HDC probe = CreateCompatibleDC(nullptr);
  // The defaults are borrowed from a temporary memory DC. The printer DC must already be
  // registered, because SelectObject works on its handle.
  for (UINT type : {OBJ_PEN, OBJ_BRUSH, OBJ_FONT})
    SelectObject(handle, GetCurrentObject(probe, type));
  DeleteDC(probe);
  return handle;
}

bool DescribePrintedPage(HDC memory, SIZE pixels)
{
  DcObject* d = DcOf(memory);
  if (!d || d->kind != DcKind::Memory)
    return false;
  d->page = pixels;
  return true;
}

} // namespace platform::gui

int StartDocW(HDC dc, const DOCINFOW*)
{
  PrinterJob* job = JobOf(dc);
  if (!job || job->pdf)
    return SP_ERROR;
  // PDF surfaces are measured in points, 72 to the inch: 210 mm becomes about 595.3.
  job->pdf = cairo_pdf_surface_create(job->path.c_str(), job->widthMm / 25.4 * 72, job->heightMm / 25.4 * 72);
  if (cairo_surface_status(job->pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(job->pdf);
    job->pdf = nullptr;
    return SP_ERROR;
  }
  return 1;
}

int StartPage(HDC dc)
{
  PrinterJob* job = JobOf(dc);
  DcObject* d = DcOf(dc);
  if (!job || !job->pdf || job->page)
    return SP_ERROR;
  job->page = MakeBitmap(job->PageWidth(d->dpi), job->PageHeight(d->dpi), 32, true, false);
  if (!job->page)
    return SP_ERROR;
  // Fills the sheet with white, since the whole bitmap is painted into the PDF, untouched areas
  // included.
  std::memset(job->page->bits, 0xFF, job->page->ImageBytes());
  return 1;
}

int EndPage(HDC dc)
{
  PrinterJob* job = JobOf(dc);
  DcObject* d = DcOf(dc);
  if (!job || !job->page)
    return SP_ERROR;
  BitmapObject& page = *job->page;
  cairo_surface_t* image = cairo_image_surface_create_for_data(page.bits, CAIRO_FORMAT_RGB24, page.width,
                                                               page.height, page.stride);
  cairo_t* cr = cairo_create(job->pdf);
  // Brings pixels back to points: 2480 pixels at 300 dpi cover 595.2.
  cairo_scale(cr, 72.0 / d->dpi, 72.0 / d->dpi);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // The image surface uses the page's pixels without copying them, so it must go before the page
  // is released.
  cairo_surface_destroy(image);
  job->page.reset();
  return 1;
}

int EndDoc(HDC dc)
{
  PrinterJob* job = JobOf(dc);
  if (!job || !job->pdf)
    return SP_ERROR;
  // A sheet left open is written out first, as Close would drop it.
  if (job->page)
    EndPage(dc);
  job->Close(true);
  return 1;
}

int AbortDoc(HDC dc)
{
  PrinterJob* job = JobOf(dc);
  if (!job)
    return SP_ERROR;
  // With no document open this changes nothing in the file system and still answers 1.
  job->Close(false);
  return 1;
}

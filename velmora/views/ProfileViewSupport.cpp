/*
 * Gives the profile views their shared values by following pointers from the running application,
 * the main window or the document, and falling back to a default where a link is null. The font
 * functions build on one another: message bar, its font, a LOGFONT, then a label font scaled for a
 * device. The bitmap functions share the caller's `old` handle, which holds the object to select
 * back before a bitmap or the memory DC is deleted.
 */
#include "velmora/views/ProfileViewSupport.h"

#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "velmora/AppSettings.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/VelmoraApp.h"

#include <algorithm>
#include <cmath>

namespace velmora::views {

CAppSettings* ProfileAppSettings()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  return app ? app->Settings() : nullptr;
}

CQuantityUnits* ProfileAppUnits()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  if (app && app->Units())
    return app->Units();
  return CQuantityUnits::Instance();
}

int ProfileMapFontSize()
{
  const CAppSettings* settings = ProfileAppSettings();
  return settings ? settings->mapFontSize : 8;
}

double ProfileExaggeration(const CQJ3Doc* doc)
{
  return doc && doc->m_dProfileDrawScale > 0 ? doc->m_dProfileDrawScale : 1.0;
}

CStatusBar* MainMessageBar()
{
  auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  if (!frame || !frame->StatusBar().GetSafeHwnd())
    return nullptr;
  return &frame->StatusBar();
}

CFont* MessageBarFont()
{
  CStatusBar* bar = MainMessageBar();
  if (!bar)
    return nullptr;
  CFont* font = bar->GetFont();
  return font ? font : CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

LOGFONTW MessageBarLogFont()
{
  LOGFONTW font{};
  CFont* current = MessageBarFont();
  HGDIOBJ handle = current ? current->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT);
  ::GetObjectW(handle, sizeof(font), &font);
  return font;
}

LOGFONTW ProfileLabelFont(LOGFONTW font, LONG escapement, CDC& dc)
{
  font.lfEscapement = font.lfOrientation = escapement;
  // Points become device pixels at 72 to the inch: 8 points at 96 dpi give 10.67, rounded to 11.
  // The minus sign asks GDI for character height, not cell height.
  font.lfHeight = -static_cast<LONG>(
      std::lround(static_cast<double>(ProfileMapFontSize()) * dc.GetDeviceCaps(LOGPIXELSY) / 72.0));
  return font;
}

void SetProfileCursor(bool pan)
{
  HCURSOR cursor = ::LoadCursorW(AfxGetResourceHandle(), pan ? L"PAN_CURSOR" : L"SEL_CURSOR");
  ::SetCursor(cursor ? cursor : ::LoadCursorW(nullptr, IDC_ARROW));
}

void ResizeMemoryBitmap(CWnd& window, CDC& memory, CBitmap& bitmap, HGDIOBJ& old, int cx, int cy)
{
  if (!memory.GetSafeHdc())
    return;
  // GDI does not delete a bitmap that is still selected into a DC.
  if (old)
    ::SelectObject(memory.GetSafeHdc(), old);
  bitmap.DeleteObject();
  CClientDC screen(&window);
  // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would yield
  // another one.
  bitmap.CreateCompatibleBitmap(&screen, std::max(cx, 1), std::max(cy, 1));
  old = ::SelectObject(memory.GetSafeHdc(), bitmap.GetSafeHandle());
}

void ReleaseMemoryDC(CDC& memory, HGDIOBJ& old)
{
  if (memory.GetSafeHdc()) {
    if (old)
      ::SelectObject(memory.GetSafeHdc(), old);
    memory.DeleteDC();
  }
  // With the handle cleared, a second call finds nothing to select or delete.
  old = nullptr;
}

void PrintProfileTitleBlock(CDC& dc, CPrintTitleBlock& block, const CQJ3Doc* doc, const CString& title)
{
  const int saved = dc.SaveDC();
  dc.SetMapMode(MM_LOMETRIC);
  dc.SelectStockObject(BLACK_PEN);
  dc.SelectStockObject(NULL_BRUSH);
  const CAppSettings* settings = ProfileAppSettings();
  block.SetStrings(settings ? settings->printTitleCompany : CString(), title,
                   doc ? doc->GetPathName() : CString(), doc ? doc->GetTitle() : CString());
  block.SetCommentString(settings ? static_cast<LPCWSTR>(settings->printTitleComment) : L"");
  block.SetFontSize(static_cast<unsigned short>(settings ? settings->mapFontSize : 8));
  block.PrintTitleBlock(0);
  dc.RestoreDC(saved);
}

} // namespace velmora::views

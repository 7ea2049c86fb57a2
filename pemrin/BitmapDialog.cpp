#include "pemrin/BitmapDialog.h"

#include "pemrin/FeedbackSounds.h"
#include "platform/base/AtomicFile.h"
#include "zentha/EpochTime.h"
#include "zentha/Paths.h"

#include <algorithm>
#include <memory>

BEGIN_MESSAGE_MAP(CBitmapDialog, CDialog)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBitmapDialog::CBitmapDialog(LPCTSTR templateName, CWnd* parent, LPCTSTR bitmapName, UINT bitmapId,
                             LPCTSTR text, CBitmap* bitmap)
    : CDialog(templateName, parent)
{
  Constructor(bitmapName, bitmapId, text, bitmap);
}

CBitmapDialog::CBitmapDialog(UINT templateId, CWnd* parent, LPCTSTR bitmapName, UINT bitmapId, LPCTSTR text,
                             CBitmap* bitmap)
    : CDialog(templateId, parent)
{
  Constructor(bitmapName, bitmapId, text, bitmap);
}

CBitmapDialog::CBitmapDialog(LPCTSTR bitmapName, UINT bitmapId, LPCTSTR text, CBitmap* bitmap)
{
  Constructor(bitmapName, bitmapId, text, bitmap);
}

CBitmapDialog::~CBitmapDialog()
{
  ReleaseBitmap();
}

void CBitmapDialog::Constructor(LPCTSTR resourceName, UINT resourceId, LPCTSTR, CBitmap* bitmap)
{
  m_transparent = FALSE;
  m_staticTransparent = FALSE;
  m_exclusionSet = 0;
  m_clickAnywhereMove = FALSE;
  m_ownsBitmap = 0;
  m_hasBitmap = 0;
  m_bitmap = nullptr;
  if (resourceName)
    LoadBitmapW(resourceName, nullptr);
  else if (resourceId != 0)
    LoadBitmapW(resourceId);
  else if (bitmap)
    SetBitmap(bitmap);
}

void CBitmapDialog::SetTransExclusion(CRect& rect)
{
  m_exclusion = rect;
  m_exclusionSet = 1;
}

// ----- Background bitmap ----------------------------------------------------------------------

BOOL CBitmapDialog::FinishLoad(CBitmap* bitmap)
{
  m_bitmap = bitmap;
  m_ownsBitmap = 1;
  m_hasBitmap = 1;
  MakeWindowRgn();
  return TRUE;
}

BOOL CBitmapDialog::LoadBitmapW(UINT id)
{
  return LoadBitmapW(MAKEINTRESOURCE(id), nullptr);
}

BOOL CBitmapDialog::LoadBitmapW(LPCTSTR resourceName, LPCTSTR fileName)
{
  ReleaseBitmap();
  if (resourceName) {
    auto bitmap = std::make_unique<CBitmap>();
    if (!bitmap->LoadBitmap(resourceName))
      return FALSE;
    return FinishLoad(bitmap.release());
  }
  if (!fileName)
    return FALSE;
  HBITMAP image = static_cast<HBITMAP>(
      ::LoadImageW(nullptr, fileName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
  if (!image)
    return FALSE;
  CBitmap loaded;
  loaded.Attach(image);
  return CopyBitmapFrom(&loaded);
}

BOOL CBitmapDialog::CopyBitmapFrom(CBitmap* source)
{
  ReleaseBitmap();
  if (!source || !source->m_hObject)
    return FALSE;
  BITMAP bm{};
  source->GetBitmap(&bm);
  CDC screen;
  screen.Attach(::GetDC(nullptr));
  auto copy = std::make_unique<CBitmap>();
  const BOOL made = copy->CreateCompatibleBitmap(&screen, bm.bmWidth, bm.bmHeight);
  if (made) {
    CDC from;
    CDC to;
    from.CreateCompatibleDC(&screen);
    to.CreateCompatibleDC(&screen);
    CBitmap* oldFrom = from.SelectObject(source);
    CBitmap* oldTo = to.SelectObject(copy.get());
    to.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &from, 0, 0, SRCCOPY);
    from.SelectObject(oldFrom);
    to.SelectObject(oldTo);
  }
  ::ReleaseDC(nullptr, screen.Detach());
  if (!made)
    return FALSE;
  return FinishLoad(copy.release());
}

void CBitmapDialog::SetBitmap(CBitmap* bitmap)
{
  ReleaseBitmap();
  m_bitmap = bitmap;
  m_hasBitmap = 1;
  MakeWindowRgn();
}

void CBitmapDialog::ReleaseBitmap()
{
  if (m_ownsBitmap && m_bitmap) {
    m_bitmap->DeleteObject();
    delete m_bitmap;
    m_bitmap = nullptr;
    m_ownsBitmap = 0;
  }
  m_hasBitmap = 0;
}

// ----- Window region --------------------------------------------------------------------------

void CBitmapDialog::MakeWindowRgn()
{
  if (!m_hWnd)
    return;
  CRect window;
  GetWindowRect(&window);
  CRgn region;
  region.CreateRectRgn(0, 0, window.Width(), window.Height());
  if (m_transparent && m_bitmap && m_bitmap->m_hObject) {
    CRect client;
    GetClientRect(&client);
    CPoint origin(0, 0);
    ClientToScreen(&origin);
    origin.Offset(-window.left, -window.top);
    // The frame: the window less its client area.
    CRgn clientArea;
    clientArea.CreateRectRgn(origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height());
    region.CombineRgn(&region, &clientArea, RGN_DIFF);
    BITMAP bm{};
    m_bitmap->GetBitmap(&bm);
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap* old = mem.SelectObject(m_bitmap);
    const int rows = std::min<int>(bm.bmHeight, client.Height());
    const int cols = std::min<int>(bm.bmWidth, client.Width());
    const CRect& ex = *reinterpret_cast<const CRect*>(&m_exclusion);
    for (int y = 0; y < rows; ++y) {
      int runStart = -1;
      for (int x = 0; x <= cols; ++x) {
        bool keep = false;
        if (x < cols) {
          const bool excluded =
              m_exclusionSet && x >= ex.left && x <= ex.right && y >= ex.top && y <= ex.bottom;
          keep = excluded || mem.GetPixel(x, y) != m_transColor;
        }
        if (keep && runStart < 0)
          runStart = x;
        if (!keep && runStart >= 0) {
          CRgn run;
          run.CreateRectRgn(origin.x + runStart, origin.y + y, origin.x + x, origin.y + y + 1);
          region.CombineRgn(&region, &run, RGN_OR);
          runStart = -1;
        }
      }
    }
    mem.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
  }
  // The window owns the region from here on.
  SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
}

// ----- Messages -------------------------------------------------------------------------------

BOOL CBitmapDialog::OnEraseBkgnd(CDC* pDC)
{
  if (!m_hasBitmap || !m_bitmap)
    return CDialog::OnEraseBkgnd(pDC);
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* old = mem.SelectObject(m_bitmap);
  CRect client;
  GetClientRect(&client);
  pDC->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  return TRUE;
}

void CBitmapDialog::OnLButtonDown(UINT flags, CPoint point)
{
  CDialog::OnLButtonDown(flags, point);
  if (m_clickAnywhereMove)
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

HBRUSH CBitmapDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT ctlColor)
{
  return CDialog::OnCtlColor(pDC, pWnd, ctlColor);
}

bool CBitmapDialog::SaveScreenCapture()
{
  // Without a temporary folder the name would point at the file system's root: no capture.
  const CString folder = _tempFilePath();
  if (folder.IsEmpty())
    return false;
  CString path;
  path.Format(L"%s\\%llu.bmp", static_cast<LPCWSTR>(folder), _currentjavatime());
  platform::AtomicFile file;
  if (!file.Open(path.GetString()))
    return false;
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool written = false;
  if (dib && bits) {
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42; // "BM"
    header.bfSize = 54 + imageSize;
    header.bfOffBits = 54;
    // A full or failing disk loses the capture, and leaves no partial file.
    written = file.Write(&header, 14) && file.Write(&info.bmiHeader, 40) && file.Write(bits, imageSize) &&
              file.Commit();
    ::SelectObject(mem, old);
    ::DeleteObject(dib);
  }
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  if (written)
    _successbeep();
  return true;
}

BOOL CBitmapDialog::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_HOME) {
    // The Home key goes on to the focused control after a capture; a file that cannot be
    // created consumes it.
    if (!SaveScreenCapture())
      return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

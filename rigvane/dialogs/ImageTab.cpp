#include "rigvane/dialogs/ImageTab.h"

#include "platform/mfc/MessageMap.h"
#include "zentha/DrawingHelpers.h"

BEGIN_MESSAGE_MAP(CImageTab, VU21TabDialog)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CImageTab::CImageTab(VU21GenericDlg* owner, CWnd* parent) : VU21TabDialog(IDD, owner, parent) {}

CImageTab::CImageTab() : CImageTab(nullptr, nullptr) {}

CImageTab::~CImageTab() { Release(); }

BOOL CImageTab::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  CClientDC pageDC(this);
  m_memDC.CreateCompatibleDC(&pageDC);
  if (CWnd* placeholder = GetDlgItem(kPicture)) {
    placeholder->GetWindowRect(&m_pictureRect);
    ScreenToClient(&m_pictureRect);
    placeholder->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

int CImageTab::OnSetActive()
{
  // Before the page's window exists there is no context to select into: the next activation loads.
  if (m_bitmapId == m_loadedBitmapId || !m_memDC.GetSafeHdc())
    return TRUE;
  if (m_oldBitmap)
    m_memDC.SelectObject(m_oldBitmap);
  m_oldBitmap = nullptr;
  m_bitmap.DeleteObject();
  if (m_bitmap.LoadBitmap(m_bitmapId))
    m_oldBitmap = m_memDC.SelectObject(&m_bitmap);
  m_loadedBitmapId = m_bitmapId;
  ++m_loads;
  Invalidate();
  return TRUE;
}

void CImageTab::OnPaint()
{
  CPaintDC dc(this);
  BITMAP bm{};
  if (!m_oldBitmap || !m_bitmap.GetBitmap(&bm))
    return;
  _transparentblt(dc.GetSafeHdc(), m_pictureRect.left, m_pictureRect.top, bm.bmWidth, bm.bmHeight,
                  m_memDC.GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight, RGB(0, 0, 255));
}

void CImageTab::Release()
{
  if (m_oldBitmap)
    m_memDC.SelectObject(m_oldBitmap);
  m_oldBitmap = nullptr;
  if (m_memDC.GetSafeHdc())
    m_memDC.DeleteDC();
  m_bitmap.DeleteObject();
}

void CImageTab::OnDestroy()
{
  Release();
  m_loadedBitmapId = 0;
  VU21TabDialog::OnDestroy();
}

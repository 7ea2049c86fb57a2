// CImageTab: a page of a tabbed dialog that shows one bitmap over the place of its placeholder
// control, pure blue transparent. The owner sets the bitmap's resource id; the tab loads it when
// it is activated with an id other than the one loaded, so activating it again costs nothing.
#pragma once

#include "pemrin/TabbedDialogs.h"

class CImageTab : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13131;
  static constexpr UINT kPicture = 14101;

  CImageTab(VU21GenericDlg* owner, CWnd* parent = nullptr);
  CImageTab();
  ~CImageTab() override;

  void SetBitmap(UINT id) { m_bitmapId = id; }
  UINT LoadedBitmap() const { return m_loadedBitmapId; }
  // How often a bitmap was loaded since the tab was made.
  int Loads() const { return m_loads; }
  const CRect& PictureRect() const { return m_pictureRect; }

  BOOL OnInitDialog() override;
  int OnSetActive() override;

protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void Release();

  UINT m_bitmapId = 0;
  UINT m_loadedBitmapId = 0;
  int m_loads = 0;
  CBitmap m_bitmap;
  CDC m_memDC;
  CBitmap* m_oldBitmap = nullptr; // set while the bitmap is selected into m_memDC
  CRect m_pictureRect;
};

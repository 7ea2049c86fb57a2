// CBitmapDialog: a framework dialog that can paint a bitmap as its background, cut its window
// down to the bitmap's non-transparent pixels, be dragged from any point of its client area,
// and save a picture of the whole screen when the Home key is pressed.
#pragma once

#include "platform/mfc/Afx.h"

class CBitmapDialog : public CDialog {
public:
  // Each constructs the framework dialog and then loads the background: from the bitmap resource
  // name when given, else from the resource id when not 0, else the caller's bitmap when given.
  // The text argument is not used.
  CBitmapDialog(LPCTSTR templateName, CWnd* parent, LPCTSTR bitmapName, UINT bitmapId, LPCTSTR text,
                CBitmap* bitmap);
  CBitmapDialog(UINT templateId, CWnd* parent, LPCTSTR bitmapName, UINT bitmapId, LPCTSTR text,
                CBitmap* bitmap);
  explicit CBitmapDialog(LPCTSTR bitmapName = nullptr, UINT bitmapId = 0, LPCTSTR text = nullptr,
                         CBitmap* bitmap = nullptr);
  ~CBitmapDialog() override;

  // A bitmap resource by id; FALSE when it cannot be loaded.
  BOOL LoadBitmapW(UINT id);
  // A bitmap resource by name, or with a null name the BMP file `fileName`.
  BOOL LoadBitmapW(LPCTSTR resourceName, LPCTSTR fileName);
  // A copy of the source bitmap, owned by the dialog.
  BOOL CopyBitmapFrom(CBitmap* source);
  // The caller's bitmap, not owned.
  void SetBitmap(CBitmap* bitmap);
  void ReleaseBitmap();

  CBitmap* GetBitmap() const { return m_bitmap; }
  // The setters only store: the window region is rebuilt when a bitmap is next loaded, copied
  // or set, so transparency, colour and exclusion are set first.
  void SetTransparent(BOOL transparent) { m_transparent = transparent; }
  BOOL GetTransparent() const { return m_transparent; }
  void SetTransColor(COLORREF color) { m_transColor = color; }
  COLORREF GetTransColor() const { return m_transColor; }
  void SetStaticTransparent(BOOL transparent) { m_staticTransparent = transparent; }
  BOOL GetStaticTransparent() const { return m_staticTransparent; }
  void SetClickAnywhereMove(BOOL move) { m_clickAnywhereMove = move; }
  BOOL GetClickAnywhereMove() const { return m_clickAnywhereMove; }
  // Client pixels inside the rectangle (both bounds inclusive) are never cut out.
  void SetTransExclusion(CRect& rect);

  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  void Constructor(LPCTSTR resourceName, UINT resourceId, LPCTSTR text, CBitmap* bitmap);
  // Sets the window region: the whole window, or the frame and the bitmap's pixels that are
  // not of the transparent colour.
  void MakeWindowRgn();
  // Writes a 24-bit BMP of the screen into the temporary folder and sounds the success beep;
  // false when the file cannot be created (a failed write leaves the file incomplete, silently).
  bool SaveScreenCapture();

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

private:
  BOOL FinishLoad(CBitmap* bitmap);

  BOOL m_transparent = FALSE;
  BOOL m_staticTransparent = FALSE;
  COLORREF m_transColor = 0;
  RECT m_exclusion{0, 0, 0, 0};
  int m_exclusionSet = 0;
  BOOL m_clickAnywhereMove = FALSE;
  int m_ownsBitmap = 0;
  int m_hasBitmap = 0;
  CBitmap* m_bitmap = nullptr;
};

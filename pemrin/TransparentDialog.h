// CTransparentDialog: a dialog that, each time its background is erased, cuts every pixel of one
// colour out of its window, so that a dialog drawn on that colour shows only its drawing and its
// frame. The background itself is not erased: the dialog keeps what was drawn.
#pragma once

#include "platform/mfc/Afx.h"

class CTransparentDialog : public CDialog {
  DECLARE_DYNCREATE(CTransparentDialog)
public:
  // The colour that the default constructor cuts out: the control set's see-through key colour.
  static constexpr COLORREF kDefaultTransparentColor = 0x008080;
  // No colour: the background is erased as in any dialog.
  static constexpr COLORREF kNone = 0xFFFFFFFF;

  CTransparentDialog(UINT templateId, CWnd* parent, UINT value, COLORREF transparent);
  CTransparentDialog();

  COLORREF TransparentColor() const { return m_transparent; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  UINT m_templateId = 0;
  UINT m_value = 0;
  COLORREF m_transparent = kDefaultTransparentColor;
};

// CLargeColorDialog: the modal picker of one of 48 fixed colours shown as large cells, with
// optional transparent and complementary buttons (both give the result 0xFFFFFFFF).
#pragma once

#include "pemrin/GenericDlg.h"

class CLargeColorDialog : public VU21GenericDlg {
public:
  static constexpr int kCells = 48;
  // The special (transparent or complementary) selection.
  static constexpr int kSpecial = 0x7FFFFFFF;

  CLargeColorDialog(COLORREF clr, CWnd* pParent = nullptr, UINT n = 0, bool bAllowTransparent = false,
                    bool bAllowComplementary = false);
  ~CLargeColorDialog() override;

  COLORREF GetColor() { return m_clrColor; }
  int Selected() const { return m_nSelected; }
  static COLORREF CellColor(int i) { return kColors[i]; }
  static int CellID(int i) { return kCellIDs[i]; }
  // The rectangle of cell i in client coordinates (the hidden marker control's).
  CRect CellRect(int i);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnSpecial();
  DECLARE_MESSAGE_MAP()

private:
  static const int kCellIDs[kCells];
  static const COLORREF kColors[kCells];
  // The area a selection's frame covers.
  CRect SelectionArea(int selected);

  int m_nSelected = 5;
  COLORREF m_clrColor;
  VU21BitmapButton* m_pTransparentButton = nullptr;
  VU21BitmapButton* m_pComplementaryButton = nullptr;
  bool m_bAllowTransparent;
  bool m_bAllowComplementary;
};

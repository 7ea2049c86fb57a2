// VU21ColorDlg: the modal picker of one of the suite's 256 palette colours (the one-byte index
// layers, design objects and imported drawings store), and VU21ColorDlgPalette, its scrolling
// view of the 240 shaded hues.
//
// The dialog shows the nine basic colours and the six greys as two rows of its own cells and the
// hues in the view below them; a cell's control id is 10202 + its palette index. Optional
// choices: "By Layer" (the layer's colour), and either a complementary choice (a colour
// contrasting with the chosen one) or a transparent choice (the key colour 0x008080).
#pragma once

#include "pemrin/GenericDlg.h"
#include "platform/mfc/ScrollView.h"
#include "zentha/ColorPalette.h"

#include <array>
#include <vector>

class VU21ColorDlgPalette : public CScrollView {
  DECLARE_DYNCREATE(VU21ColorDlgPalette)
public:
  VU21ColorDlgPalette();
  ~VU21ColorDlgPalette() override;

  // WM_CREATE: remembers the parent as the window to notify and lays the cells out.
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;

  // Selects cell `id` and scrolls it into view; before the first paint only remembers it.
  void Preselect(int id);
  // Clears the selection (id 0, posted id -1) and repaints where its frame was.
  void ClearSelection();

  int SelectedID() const { return m_nSelectedID; }
  const int& NotifyID() const { return m_nNotifyID; }
  const RECT& SelectionRect() const { return m_rcSelection; }
  int CellSize() const { return m_nCellSize; }
  int Gap() const { return m_nGap; }
  int RowPitch() const { return m_nPitch; }
  int Rows() const { return m_nRows; }
  int RowsPerPage() const { return m_nRowsPerPage; }
  int Pages() const { return m_nPages; }
  // The palette indices of row r as shown: five odd ones descending, then five even ascending.
  std::vector<int> RowIndices(int r) const;

  // The message the view posts to itself to carry out a pre-selection after its first paint.
  static constexpr UINT kPreselectMessage = 0x83EE;

protected:
  afx_msg void OnCellClicked(UINT id);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnPreselectMessage(WPARAM wParam, LPARAM lParam);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

private:
  void Select(int id);
  CRect CellFrame(int id) const;
  void DrawFrame(CDC& dc, int id);

  int m_nSelectedID = 0;
  bool m_bPreselect = false;
  int m_nNotifyID = -1;
  bool m_bHasSelection = false;
  int m_nRows = 0;
  int m_nRowsPerPage = 0;
  int m_nPages = 0;
  int m_nCellSize = 0;
  int m_nGap = 0;
  int m_nPitch = 0;
  int m_nTotalHeight = 0;
  RECT m_rcSelection{0, 0, 0, 0};
  HWND m_hNotify = nullptr;
  qelv_util::ColorPalette m_palette;
  CBrush m_brCell;
  std::array<CStatic*, 240> m_cells{};
  std::vector<int> m_cellIDs;
  std::vector<std::vector<int>> m_oddRows;
  std::vector<std::vector<int>> m_evenRows;
  bool m_bInitialUpdateDone = false;
};

class VU21ColorDlg : public VU21GenericDlg {
public:
  enum ComplementaryTransparentOption { Complementary = 0, Transparent = 1, Neither = 2 };

  // White (index 6), neither extra choice, no "By Layer".
  explicit VU21ColorDlg(CWnd* pParent = nullptr, UINT n = 0);
  VU21ColorDlg(BYTE nIndex, ComplementaryTransparentOption option, bool bByLayer, CWnd* pParent = nullptr,
               UINT n = 0);
  // The nearest palette index of clr; transparent or complementary offered when only that one is
  // asked for, neither when both or none are.
  VU21ColorDlg(COLORREF clr, bool bTransparent, bool bComplementary, bool bByLayer, CWnd* pParent = nullptr,
               UINT n = 0);
  ~VU21ColorDlg() override;

  void SetColorPalette(qelv_util::ColorPalette palette) { m_palette = palette; }
  void SetByLayerButtonColor(COLORREF clr) { m_clrByLayer = clr; }
  void SetByLayerButtonColorIdx(BYTE i) { m_clrByLayer = m_palette[i]; }

  COLORREF GetColor();
  COLORREF GetColor(BYTE i) { return m_palette[i]; }
  BYTE GetColorIndex() { return m_nColorIndex; }
  BYTE GetColorIndex(COLORREF clr) { return m_palette.FindClosestColor(clr); }
  // Whether the choice is offered (not whether it was taken).
  bool IsComplementary() { return m_option == Complementary; }
  bool IsTransparent() { return m_option == Transparent; }

  VU21ColorDlgPalette* PaletteView() const { return m_pPaletteView; }
  const RECT& SelectionRect() const { return m_rcSelection; }
  const RECT& ByLayerRect() const { return m_rcByLayer; }
  int PaletteTop() const { return m_nPaletteTop; }
  int Margin() const { return m_nMargin; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int CtlID() { return m_nColorIndex + IDC_CELL_FIRST; }

  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnCellClicked(UINT id);
  afx_msg void OnByLayer();
  afx_msg void OnSpecial();
  DECLARE_MESSAGE_MAP()

private:
  static constexpr int IDC_CELL_FIRST = 10202;
  void Init(BYTE index, ComplementaryTransparentOption option, bool byLayer);
  void LayOut();
  void SelectionUpdate();
  static bool IsDialogCellIndex(int index);
  void DrawFrame(CDC& dc, CRect area);

  VU21BitmapButton* m_pComplTranspButton = nullptr;
  VU21BitmapButton* m_pByLayerButton = nullptr;
  VU21ColorDlgPalette* m_pPaletteView = nullptr;
  qelv_util::ColorPalette m_palette;
  COLORREF m_clrByLayer = 0xFFFFFFFF;
  BYTE m_nColorIndex = 6;
  BYTE m_nInitialIndex = 6;
  ComplementaryTransparentOption m_option = Neither;
  bool m_bComplementaryChosen = false;
  bool m_bTransparentChosen = false;
  bool m_bByLayer = false;
  int m_nPaletteTop = 50;
  int m_nMargin = 5;
  RECT m_rcSelection{0, 0, 0, 0};
  RECT m_rcByLayer{0, 0, 0, 0};
  CBrush m_brCell;
  std::array<CStatic*, 15> m_cells{};
  std::vector<int> m_cellIDs;
};

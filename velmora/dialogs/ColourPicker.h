// CColourPicker: an owner-drawn push button that shows a colour and, when clicked, drops down
// CColourPopup, a palette of 40 named colours with an optional default ("Automatic") entry
// above the boxes and an optional custom ("More Colours...") entry below them.
//
// The picker tells its parent what happens with the messages below (first parameter the colour,
// second the picker's control id); the palette tells the picker with the same messages and a
// second parameter of 0.
#pragma once

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/GdiObject.h"

#include <array>

// The highlighted colour changed (the palette is open).
constexpr UINT CPN_SELCHANGE = 2025;
// The palette is dropping down.
constexpr UINT CPN_DROPDOWN = 2026;
// The palette closed.
constexpr UINT CPN_CLOSEUP = 2027;
// A colour was chosen.
constexpr UINT CPN_SELENDOK = 2028;
// The choice was cancelled; the colour is the one the picker had when the palette opened.
constexpr UINT CPN_SELENDCANCEL = 2029;

// The value that stands for the default colour (the default entry).
constexpr COLORREF kColourDefaultValue = 0xFF000000u;

class CColourPicker;

class CColourPopup : public CWnd {
public:
  // Entries that are not colour boxes (boxes are 0 to 39).
  static constexpr int kDefaultEntry = -3;
  static constexpr int kCustomEntry = -2;
  static constexpr int kNoEntry = -1;
  static constexpr int kColourCount = 40;
  static constexpr int kColumns = 8;
  static constexpr int kRows = (kColourCount + kColumns - 1) / kColumns;

  struct ColourEntry {
    COLORREF colour;
    UINT nameId;
  };
  static const std::array<ColourEntry, kColourCount>& Colours();

  CColourPopup();
  ~CColourPopup() override;

  // Opens the palette at `p` (screen; the picker's lower left corner) on `colour`. The picker
  // receives the palette's messages. `defaultColour` is kColourDefaultValue when the default
  // entry shows no swatch. Empty texts leave their entries out.
  BOOL Create(CPoint p, COLORREF colour, CColourPicker* picker, COLORREF defaultColour,
              LPCTSTR defaultText, LPCTSTR customText);

  int Highlighted() const { return m_nCurrentSel; }
  int Chosen() const { return m_nChosenColourSel; }
  COLORREF CurrentColour() const { return m_crColour; }
  COLORREF StartingColour() const { return m_crInitialColour; }
  bool CustomDialogOpen() const { return m_bChildWindowVisible; }
  int BoxSize() const { return m_nBoxSize; }
  int Margin() const { return m_nMargin; }
  // The client rectangle of an entry (a box index or one of the text entries).
  CRect EntryRect(int entry) const;
  // The entry under a client point, or kNoEntry.
  int EntryAt(CPoint client) const;
  CToolTipCtrl& ToolTips() { return m_ToolTip; }

  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  void PostNcDestroy() override;

  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  DECLARE_MESSAGE_MAP()

private:
  bool HasDefault() const { return !m_strDefaultText.IsEmpty(); }
  bool HasCustom() const { return !m_strCustomText.IsEmpty(); }
  void LayOut(CPoint p);
  void CreateToolTips();
  void FindChosenEntry();
  // The entry a navigation key leads to from the highlighted one.
  int KeyTarget(UINT nChar) const;
  void ChangeSelection(int entry);
  void EndSelection(UINT nMessage);
  void Cancel();
  void DrawEntry(CDC& dc, int entry);
  void Notify(UINT message, COLORREF colour);

  CColourPicker* m_pParent = nullptr;
  COLORREF m_crColour = 0;
  COLORREF m_crInitialColour = 0;
  COLORREF m_crDefaultColour = kColourDefaultValue;
  bool m_bShowDefaultColour = false;
  CString m_strDefaultText;
  CString m_strCustomText;
  int m_nBoxSize = 18;
  int m_nMargin = 2;
  int m_nTextHeight = 0;
  int m_nCurrentSel = kNoEntry;
  int m_nChosenColourSel = kNoEntry;
  bool m_bChildWindowVisible = false;
  bool m_bEnded = false;
  CRect m_WindowRect;
  CRect m_DefaultTextRect;
  CRect m_CustomTextRect;
  int m_nBoxesTop = 0;
  CFont m_Font;
  CPalette m_Palette;
  CToolTipCtrl m_ToolTip;
};

class CColourPicker : public CButton {
public:
  CColourPicker();
  ~CColourPicker() override;

  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // The colour that follows the selection mode: the text colour in mode 1, else the colour.
  COLORREF GetColour() const { return m_nSelectionMode == kTextMode ? m_crColourText : m_crColourBk; }
  void SetColour(COLORREF colour);
  COLORREF GetBkColour() const { return m_crColourBk; }
  void SetBkColour(COLORREF colour);
  COLORREF GetTextColour() const { return m_crColourText; }
  void SetTextColour(COLORREF colour);

  void SetDefaultText(LPCTSTR text) { m_strDefaultText = text ? text : L""; }
  const CString& GetDefaultText() const { return m_strDefaultText; }
  void SetCustomText(LPCTSTR text) { m_strCustomText = text ? text : L""; }
  const CString& GetCustomText() const { return m_strCustomText; }
  void SetDefaultColour(COLORREF colour) { m_crDefaultColour = colour; }
  COLORREF GetDefaultColour() const { return m_crDefaultColour; }

  // 1: a chosen colour becomes the text colour; 2: it becomes the colour.
  static constexpr int kTextMode = 1;
  static constexpr int kBkMode = 2;
  void SetSelectionMode(int mode) { m_nSelectionMode = mode; }
  int GetSelectionMode() const { return m_nSelectionMode; }
  void SetTrackSelection(bool track) { m_bTrackSelection = track; }
  bool GetTrackSelection() const { return m_bTrackSelection; }
  bool IsActive() const { return m_bActive; }
  const CRect& ArrowRect() const { return m_ArrowRect; }
  // The open palette, or null.
  CColourPopup* Popup() const;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
  void PreSubclassWindow() override;
  afx_msg BOOL OnClicked();
  afx_msg LRESULT OnSelEndOK(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelEndCancel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void SetWindowSize();
  void NotifyParent(UINT message, COLORREF colour);

  COLORREF m_crColourBk;
  COLORREF m_crColourText;
  int m_nSelectionMode = kBkMode;
  bool m_bTrackSelection = false;
  bool m_bActive = false;
  CString m_strDefaultText;
  COLORREF m_crDefaultColour = kColourDefaultValue;
  CString m_strCustomText;
  CRect m_ArrowRect;
  HWND m_hPopup = nullptr;
};

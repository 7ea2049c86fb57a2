// The edit control's state (internal; the combo box's edit part is one too).
#pragma once

#include "platform/gui/ControlsInternal.h"

#include <string>
#include <vector>

namespace platform::gui::ctl {

class Edit : public Control {
public:
  explicit Edit(HWND hwnd);

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  // A displayed line: text [start, start + length), then `breakLength` characters of the
  // line break (2 for CR LF, the spaces of a wrap, 0 on the last line).
  struct Line {
    int start;
    int length;
    int breakLength;
  };

  bool Multi() const;
  bool ReadOnly() const;
  std::wstring Shown(const std::wstring& s) const;
  RECT FormatRect() const;
  int LineHeight() const;
  int TabWidth() const;
  int Advance(const std::wstring& line, int n) const;
  void Layout();
  int LineOf(int index) const;
  POINT PosOf(int index) const;
  int IndexAt(POINT p) const;
  void ScrollToCaret();
  void UpdateScroll();
  void PlaceCaret();
  void Changed();
  void SetSelection(int anchor, int caret);
  // The case filters of the style; `typed` text (typing, pasting, replacing) also stops at
  // a line break in a single-line control.
  std::wstring Filter(const std::wstring& in, bool typed) const;
  bool Replace(const std::wstring& insert, bool canUndo, bool notify);
  void NotifyChange();
  void Copy();
  void Paste();
  void Cut();
  void Undo();
  int WordLeft(int i) const;
  int WordRight(int i) const;
  int StepLeft(int i) const;
  int StepRight(int i) const;
  int VerticalMove(int index, int lines) const;
  void OnKeyDown(WPARAM key);
  void OnChar(wchar_t ch);
  void OnMouse(UINT msg, POINT p);
  void DrawLine(HDC dc, const std::wstring& line, POINT at, COLORREF color) const;
  LRESULT DlgCode(LPARAM lParam) const;
  bool HandleEditMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  std::wstring m_text;
  std::vector<Line> m_lines{Line{0, 0, 0}};
  int m_anchor = 0;
  int m_caret = 0;
  int m_limit;
  bool m_modified = false;
  bool m_canUndo = false;
  std::wstring m_undoText;
  int m_undoAnchor = 0;
  int m_undoCaret = 0;
  wchar_t m_password = 0;
  int m_tabStop = 0;
  int m_leftMargin = 1;
  int m_rightMargin = 1;
  bool m_hasFormatRect = false;
  RECT m_formatRect{};
  int m_scrollX = 0;
  int m_firstLine = 0;
  bool m_dragging = false;
  HWND m_combo = nullptr; // the combo box this edit is part of
};

} // namespace platform::gui::ctl

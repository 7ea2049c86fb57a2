// CProgressBar: the progress of a long operation in the main frame's status bar, a label and
// a bar inside the first pane. Made on the stack for the operation; its destruction puts the
// pane back ("Ready").
#pragma once

#include "platform/mfc/Afx.h"

class CProgressBar : public CProgressCtrl {
  DECLARE_DYNCREATE(CProgressBar)
public:
  CProgressBar();
  // `size`: the percentage of the space right of the label that the bar takes.
  CProgressBar(LPCTSTR label, int size = 100, int range = 100);
  ~CProgressBar() override;

  bool Create(LPCTSTR label, int size = 100, int range = 100);
  int SetPos(int position);
  void SetRange(int upper);
  void StepIt();
  void SetText(LPCTSTR label) { m_label = label; Resize(); }
  const CString& Label() const { return m_label; }
  bool Resize();
  const CRect& LastRect() const { return m_lastRect; }

protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

private:
  // The main window's status bar: a frame's message bar, else its descendant with the
  // framework's status-bar id; null unless it is a CStatusBar.
  static CStatusBar* FindStatusBar();

  CString m_label;
  int m_size = 100;
  int m_pane = 0;
  CString m_savedText;
  CRect m_lastRect{0, 0, 0, 0};
  bool m_erasing = false; // inside the bar's own background erase: no immediate repaint
};

// CDebugViewDialog: a modeless diagnostic window with two scrolling lists, "Data 1" and
// "Data 2", into which any thread writes lines (Text1, Text2). Each list can be cleared, saved
// as a text file and set to follow its newest line. Template 10004 of the library.
//
// Lines travel as posted window messages (registered by name, so other modules can post them
// too) whose first parameter is a heap copy of the line that the handler deletes. Lines that
// can no longer reach the window (posted after it has gone, or still queued when it goes) are
// freed here.
#pragma once

#include "pemrin/GenericDlg.h"

#include <mutex>

class VU21BitmapButton;

// The messages that carry a line (WPARAM: a `new CString`) to list 1 and to list 2.
extern const UINT WM_DEBUGVIEW_TEXT1;
extern const UINT WM_DEBUGVIEW_TEXT2;

class CDebugViewDialog : public VU21GenericDlg {
public:
  // Creates the window at once, hidden, without a parent.
  CDebugViewDialog();
  ~CDebugViewDialog() override;

  void Show();
  void Hide();
  // From any thread; they do not wait.
  void Text1(CString line);
  void Text2(CString line);
  void Clear1();
  void Clear2();
  // Writes the list's lines, each followed by CR LF, in the thread's ANSI code page, whole or
  // not at all (a save cut short leaves the earlier file); nothing when the file cannot be created.
  static void ListBoxToFile(CListBox* list, const CString& path);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CListBox& List1() { return m_list1; }
  CListBox& List2() { return m_list2; }

  static constexpr UINT kTemplate = 10004;
  static constexpr int kLineLimit = 32000;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override {}
  afx_msg LRESULT OnWriteDebug1(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWriteDebug2(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBnClickedAutoScroll1();
  afx_msg void OnBnClickedAutoScroll2();
  afx_msg void OnBnClickedButtonClear1();
  afx_msg void OnBnClickedButtonClear2();
  afx_msg void OnBnClickedButtonSave1();
  afx_msg void OnBnClickedButtonSave2();
  afx_msg void OnBnClickedButtonClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void Post(UINT message, const CString& line);
  static void AddLine(CListBox& list, WPARAM wParam, bool follow);
  void Save(CListBox& list, const wchar_t* defaultName);

  CListBox m_list1;
  CListBox m_list2;
  CButton m_scroll1;
  CButton m_scroll2;
  BOOL m_follow1 = FALSE;
  BOOL m_follow2 = FALSE;
  CFont m_font;
  VU21BitmapButton* m_closeButton = nullptr;
  std::mutex m_postLock; // a post and the window's end never overlap
  bool m_accepting = false;
};

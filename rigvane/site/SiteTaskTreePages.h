// The two task-picking pages of the site task dialog: CSiteTaskDetailsDlg, the tree of every task
// with its details (a selected line of a task picks that task), and CSiteTaskListDlg, a plain list
// of the task names that the dialog builds but shows on no tab.
#pragma once

#include "pemrin/ListCtrl.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/CommonControls.h"

class CSiteTaskMainDlg;

class CSiteTaskDetailsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13078;
  static constexpr UINT kTree = 14759;

  explicit CSiteTaskDetailsDlg(CSiteTaskMainDlg& dialog);
  ~CSiteTaskDetailsDlg() override;

  BOOL OnInitDialog() override;
  int OnSetActive() override;
  int OnKillActive() override;
  CTreeCtrl& Tree() { return m_tree; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPaint();
  afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  CSiteTaskMainDlg& m_dialog;
  CTreeCtrl m_tree;
};

class CSiteTaskListDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13079;
  static constexpr UINT kList = 14050;
  static constexpr UINT kListCommand = 13166;

  explicit CSiteTaskListDlg(CSiteTaskMainDlg& dialog);
  ~CSiteTaskListDlg() override;

  BOOL OnInitDialog() override;
  int OnKillActive() override;
  VU21ListCtrl& List() { return m_list; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPaint();
  afx_msg void OnListCommand();
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  CSiteTaskMainDlg& m_dialog;
  VU21ListCtrl m_list;
};

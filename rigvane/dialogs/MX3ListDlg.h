// CMX3ListDlg: the modal dialog from which the long-range Bluetooth instrument page imports
// instruments. It lists the machine files (*.mx3) of the data folder that belong to other
// machines and whose first total station is not on a serial link, with an icon for the machine
// type, the machine's name and the file's modification date, and gives back the path of the file
// the user picked (empty when none).
//
// The list opens newest first; a click on a column header sorts by that column (the name without
// regard to case), a second click on the same column reverses the order.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "platform/mfc/CommonControls.h"

#include <cstdint>
#include <vector>

// One listed machine file.
struct MX3ListItem {
  CString machineName;
  CString path;
  CString machineType;
  std::uint64_t modified = 0; // ms since 1970-01-01 UTC
};

class CMX3ListDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13238;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kWindowTitle = 13623;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kList = 14042;
  static constexpr UINT kNameHeader = 13499;
  static constexpr UINT kModifiedHeader = 13498;
  static constexpr int kColumns = 3;

  // `excludedMachine`: the machine being set up, whose own file is not listed.
  CMX3ListDlg(const CString& excludedMachine, CWnd* parent, UINT centreControlId = 0);
  ~CMX3ListDlg() override;

  BOOL OnInitDialog() override;
  // The chosen file's full path, read once the dialog ended with OK; empty when none.
  CString GetSelectedFile() const { return m_selectedFile; }

  // The icon of a machine type (exact match), -1 for a type without one.
  static int MachineTypeIcon(const CString& type);
  // The list's sort callbacks: column 1 the type, 2 the name, 3 the time ("%llu"), others empty;
  // texts compare by UTF-16 code units (the name without regard to case) as -1, 0 or 1.
  static CString GetItemSortText(const void* dialog, int item, int column);
  static int CompareItemText(int column, const CString* first, const CString* second);

  // ---- Views for tests ----
  const std::vector<MX3ListItem>& Items() const { return m_items; }
  VU21ListCtrl& List() { return m_list; }
  int SortColumn() const { return m_sortColumn; }
  int SelectedItem() const { return m_selectedItem; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnListCommand();
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void SetupColumns();
  void LoadIcons();
  void FillList();
  // Appends the file at `path` when it is listed; true when it was.
  bool AddFile(const CString& path, std::uint64_t modified);
  void ShowSelected();

  VU21ListCtrl m_list;
  CImageList m_icons;
  CString m_excludedMachine;
  CString m_selectedFile;
  int m_selectedItem = -1;
  int m_sortColumn = 0;
  std::vector<MX3ListItem> m_items;
};

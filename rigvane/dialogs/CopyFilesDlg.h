// CCopyFilesDlg: copies one data file of a chosen kind between the data folder and a removable
// drive, in either direction, or from the site service's inbox into the data folder, and deletes
// files from the inbox. It lists the candidate files of the direction's source folder with a
// readable name (read from the file by the kind's reader), their modification time and size, and
// copies the selected one into the destination folder under its own file name, replacing a file
// of that name there.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"

#include <cstdint>
#include <utility>
#include <vector>

// The kind of file the dialog copies.
enum copyfile_Type {
  copyfile_MachineFiles = 0,
  copyfile_ProjectFiles = 1,
  copyfile_SurfaceFiles = 2,
  copyfile_PointFiles = 3,
  copyfile_LineworkFiles = 4,
  copyfile_AlignmentFiles = 5,
  copyfile_CutFillPlots = 6,
  copyfile_AsBuiltSurfaceFiles = 7,
  copyfile_AvoidanceFiles = 8,
  copyfile_MachineLogFiles = 9,
  copyfile_HolePatterns = 10,
  copyfile_AllFiles = 11,
};

// One listed file.
struct copyfile_Entry {
  CString name;              // the name the kind's reader gave, or the file name
  CString path;              // full path
  std::uint64_t modified{0}; // last write, ms since 1970-01-01 UTC
  std::uint64_t size{0};     // bytes
};

// The list title of a kind ("Machine configuration files" ...), empty for a value outside the
// enumeration.
CString copyfile_Title(copyfile_Type kind);
// The search pattern of a kind in `folder`: "<folder>\*.<extension>", for machine files
// "<folder>\*.mx3".
CString copyfile_Pattern(copyfile_Type kind, const CString& folder);
// Whether the file at `path` is one of the kind, and the name it is listed under. Avoidance
// files have no reader: none is ever listed.
bool copyfile_ReadName(copyfile_Type kind, const CString& path, const CString& fileName, CString& name);

class CCopyFilesDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13051;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kDirection = 13317;
  static constexpr UINT kList = 14042;
  static constexpr UINT kListTitle = 14325;
  static constexpr UINT kFromLabel = 14263;
  static constexpr UINT kDelete = 13102;
  // The message box texts.
  static constexpr UINT IDS_COPY_FAILED = 13582;
  static constexpr UINT IDS_CONFIRM_DELETE = 13583;
  static constexpr UINT IDS_DELETE_FAILED = 13584;

  CCopyFilesDlg(copyfile_Type type, CWnd* parent = nullptr, UINT flags = 0);
  ~CCopyFilesDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Fills the direction combo: for each removable drive the copy to it and the copy from it,
  // then (but for machine log files) the copy from the inbox; the first is selected.
  void EnumerateCopyOperations();
  // Rebuilds the entries from the selected direction's source folder and shows them.
  void RefreshList();
  // Shows the Delete button only for a selected file of the inbox direction.
  void UpdateDeleteButton();
  // A direction from the inbox and a selected file: the only case the Delete button is for.
  bool DeleteAllowed() const;

  // The list's sort callbacks: the entry's name, time ("%llu") or size ("%llu") for columns 1,
  // 2 and 3; names compare without regard to case, times and sizes as numbers.
  static CString GenerateSortValues(const void* entries, int index, int column);
  static int CompareValues(int column, const CString* a, const CString* b);

  const std::vector<copyfile_Entry>& Entries() const { return m_entries; }
  const CString& SelectedPath() const { return m_selectedPath; }
  int SortColumn() const { return m_sortColumn; }
  VU21ListCtrl& List() { return m_list; }
  VU21ComboBox& Directions() { return m_direction; }
  VU21BitmapButton* DeleteButton() const { return m_deleteButton; }
  // The source and destination folders of the selected direction; false without one.
  bool SelectedDirection(CString& source, CString& destination) const;

protected:
  afx_msg void OnGetdispinfoListFiles(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClickListFiles(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClickListFiles(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDblclkListFiles(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelendokComboDirection();
  afx_msg void OnButtonOk();
  afx_msg void OnButtonDelete();
  afx_msg void OnButtonCancel();
  afx_msg void OnDestroy();
  void OnOK() override { OnButtonOk(); }
  void OnCancel() override { OnButtonCancel(); }
  DECLARE_MESSAGE_MAP()

private:
  using Folders = std::pair<CString, CString>; // source, destination

  void AddDirection(const CString& from, const CString& to, const CString& source,
                    const CString& destination);
  void FreeDirections();
  void ReadEntries(const CString& folder);
  // Selects the row of the selected path (and makes it the selection mark), unselects the rest.
  void ShowSelectedPath();
  int EntryOfRow(int row) const;
  // Saves the open project first when it is the file to copy and has unsaved changes; false when
  // that save fails, as the file then lacks the changes.
  bool SaveOpenProject(const CString& path) const;

  copyfile_Type m_type;
  VU21ComboBox m_direction;
  VU21ListCtrl m_list;
  CStatic m_listTitle;
  VU21BitmapButton* m_deleteButton = nullptr;
  int m_sortColumn = -2;
  CString m_selectedPath;
  std::vector<copyfile_Entry> m_entries;
};

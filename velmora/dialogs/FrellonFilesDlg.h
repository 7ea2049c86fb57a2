// CFrellonFilesDlg ("Frellon files"): the design files kept on a handheld controller, reached
// through a link the caller has already connected. In open mode the user picks a device file and
// the opener copies it (ChosenPath after OK); in save mode, made with one object, the dialog
// writes the object to the PC's temporary folder under the name typed and copies it to the first
// device folder that takes it.
//
// The device has four folders where the files may be. Listing asks every one; one answering is
// enough. Saving tries them in another order, the card first, until a copy succeeds; a file of
// that name already in the listing is overwritten only when the user agrees.
#pragma once

#include "pemrin/ListCtrl.h"
#include "platform/mfc/Afx.h"
#include "platform/rapi/Rapi.h"

#include <vector>

class CGeoPlane;
class CGeoRoad;
class CGeoTIN;
class CLinkCE;
class CLN3File;
class CPointFile;
class CProject;

class CFrellonFilesDlg : public CDialog {
public:
  // The file kinds, in the order of the combo box. The design-file kinds are always offered; the
  // machine files only to a caller that asks for them (the machine-file import), since nothing
  // else can open one.
  enum Kind { kProject, kControl, kTin, kRoad, kPlane, kPoints, kLinework, kMachine, kKindCount };
  static constexpr int kDesignKindCount = kMachine;
  static constexpr int kFolderCount = 4;

  // Open mode: `extension` (".TN3", ...; may be empty) fixes the kind and locks the combo box.
  // The commands build it from a dot text and a suffix that may bring its own dot ("..mx3"):
  // however many dots lead, it names the kind of that extension.
  CFrellonFilesDlg(CLinkCE* link, const CString& extension, CWnd* parent);
  // Save mode, one constructor per object; the caller keeps the object.
  CFrellonFilesDlg(CLinkCE* link, CProject* project);
  CFrellonFilesDlg(CLinkCE* link, CGeoTIN* tin);
  CFrellonFilesDlg(CLinkCE* link, CGeoRoad* road);
  CFrellonFilesDlg(CLinkCE* link, CPointFile* points);
  CFrellonFilesDlg(CLinkCE* link, CLN3File* linework);
  CFrellonFilesDlg(CLinkCE* link, CGeoPlane* plane);
  ~CFrellonFilesDlg() override;

  // The device path picked in open mode, after OK.
  const CString& ChosenPath() const { return m_chosenPath; }
  bool SaveMode() const { return m_saveMode; }

  // The device listing: every record the last listing found, shared by all the dialogs.
  static std::vector<CE_FIND_DATA>& DeviceListing();
  // The kind's extension (".qj3", ...).
  static CString KindExtension(int kind);
  // The kind's text in the combo box.
  static CString KindText(int kind);
  // The device folder `order` (0-based) of listing or of saving, formatted with `name`.
  static CString ListingFolder(int order, const CString& name);
  static CString SavingFolder(int order, const CString& name);

  // Lists the files of the chosen kind from the four folders.
  void ListFiles();
  // Button 73 in save mode: writes and copies the object.
  void OnOpenSave();
  // Re-adds the rows in the list control's sorted order.
  void RebuildRows();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override;

  // A message box; tests answer it.
  virtual int Message(const CString& text, UINT type);
  // The PC's temporary folder, with its trailing separator.
  virtual CString TemporaryFolder() const;

  afx_msg void OnOpenClicked();
  afx_msg void OnCancelClicked();
  afx_msg void OnKindChanged();
  afx_msg void OnFilesClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnFilesDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnFilesColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  VU21ListCtrl m_files;
  CComboBox m_kinds;
  CEdit m_name;

private:
  CFrellonFilesDlg(CLinkCE* link, int kind);
  int CurrentKind() const;
  // Adds the row of listing record `record` at `row`.
  void AddRow(int row, int record);
  // Writes the object under `name` to `path`; false when the write failed.
  bool WriteObject(const CString& name, const CString& path);
  CString ObjectName() const;
  // The listing record of a row, -1 when none.
  int RecordOfRow(int row) const;
  static CString SortValue(const void* data, int item, int column);
  static int CompareValues(int column, const CString* a, const CString* b);

  CString m_chosenPath;
  CLinkCE* m_link = nullptr;
  CString m_extension;
  CProject* m_project = nullptr;
  CGeoTIN* m_tin = nullptr;
  CGeoRoad* m_road = nullptr;
  CPointFile* m_points = nullptr;
  CLN3File* m_linework = nullptr;
  CGeoPlane* m_plane = nullptr;
  int m_saveKind = -1;
  int m_clickedFile = -1;
  bool m_saveMode = false;
};

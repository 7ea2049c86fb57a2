// The curber's mold lists: CCurberMoldDlg, the setup wizard's page that edits the mold table of
// the curber record in the wizard's machine file (each button one read-modify-write of the
// record), and CCurberMoldsEditDlg, the run-time editor that edits a copy of the curber's table
// the cab hands it and takes back when the editor closes. Both list the molds in name order and
// open CCurberMoldDimensionsDlg for New and Edit.
//
// What the lists show is not what is stored for the ahead dimension: the record's Ahead is shown
// and typed negated; Right is shown as "Left" and Above as "Below", unchanged.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <map>

class VU21BitmapButton;

namespace curber_molds {

using MoldTable = std::map<CString, XMLMold>;

inline constexpr UINT kEdit = 13112, kNew = 13138, kDelete = 13102;
inline constexpr UINT kMoldPicture = 13185;
inline constexpr int kDecimals = 3;

// The wizard sheet's title while a mold page is shown: "Curber Molds".
void SetSheetTitle(CPropertyPage& page);
// The five columns: "Name", "Ahead", "Left", "Below", "Length :".
void AddColumns(CListCtrl& list);
// The molds in map order with their shown lengths; the item of `current` (else the first) is
// selected, made the selection mark and given the focus.
void FillList(CListCtrl& list, const MoldTable& molds, const CString& current);
// The name in column 0 of the selected item; false with nothing selected.
bool SelectedName(CListCtrl& list, CString& name);
// Opens the entry dialog (empty fields for a new mold); on OK stores the entered mold in the
// table under its name, a rename taking the old name out. False when the dialog was cancelled.
bool NewMold(MoldTable& molds, DWORD bitmapId, CWnd* parent);
bool EditMold(MoldTable& molds, const CString& name, DWORD bitmapId, CWnd* parent);
// Asks "Delete Mold." / "Are you sure?"; true when the answer is Yes.
bool ConfirmDelete(CWnd* parent);

} // namespace curber_molds

class CCurberMoldDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CCurberMoldDlg)
public:
  static constexpr UINT IDD = 13024;
  static constexpr UINT kList = 14045;

  CCurberMoldDlg();
  ~CCurberMoldDlg() override;

  // The picture the entry dialog shows (the curber's page list sets it by configuration).
  DWORD m_bitmapId = curber_molds::kMoldPicture;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  // The list from the curber record of the wizard's machine file.
  virtual void RefreshList();

  CListCtrl& List() { return m_list; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonNew();
  afx_msg void OnButtonDelete();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  bool ReadCurber(XMLCurber& curber) const;
  void WriteCurber(const XMLCurber& curber);
  void DeleteButtons();

  CListCtrl m_list;
  std::array<VU21BitmapButton*, 3> m_buttons{}; // Edit, New, Delete
  CFont m_font;
};

class CCurberMoldsEditDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13025;
  static constexpr UINT kList = 14048;
  static constexpr UINT kOk = 13143, kTitle = 13199;

  explicit CCurberMoldsEditDlg(CWnd* parent = nullptr);
  ~CCurberMoldsEditDlg() override;

  // A copy of the table (and the current mold's name) to edit.
  void SetMolds(const curber_molds::MoldTable& molds, const CString& current);
  // The edited table into `molds` (emptied first).
  void GetMolds(curber_molds::MoldTable& molds) const;

  BOOL OnInitDialog() override;
  virtual void RefreshList();

  CListCtrl& List() { return m_list; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonNew();
  afx_msg void OnButtonDelete();
  afx_msg void OnOkClicked();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void DeleteButtons();

  VU21ListCtrl m_list;
  std::array<VU21BitmapButton*, 3> m_buttons{}; // Edit, New, Delete
  CFont m_font;
  CString m_currentMold;
  curber_molds::MoldTable m_molds;
};

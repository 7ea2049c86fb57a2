// CAsphaltScreedsEditDlg: the list of the screeds an asphalt paver can carry, by name, with the
// current one selected. "New..." and "Edit..." enter a screed in the screed dimensions dialog
// (a screed entered under a name already in the list replaces that one; an edited screed given
// another name leaves its old name), "Delete" asks first. OK makes the selected screed the
// current one; with nothing selected the current name stays as it was handed in.
//
// The owner hands in a copy of its screed list and the current name (SetScreeds) before showing
// the dialog and takes both back after it closed (GetScreeds). UI thread only.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "rigvane/pavers/DualPaver.h"

#include <array>
#include <map>

class VU21BitmapButton;

class CAsphaltScreedsEditDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13105;
  static constexpr UINT kTitle = 13199, kOk = 13143, kList = 14039;
  static constexpr UINT kEdit = 13112, kNew = 13138, kDelete = 13102;
  static constexpr int kDecimals = 3;
  static constexpr int kFontPoints = 14;

  using Screeds = std::map<CString, DualPaverScreed>;

  // An empty title gives all four texts their defaults: "Asphalt Paver Screeds", "Screed Name:",
  // "Width" and "Left". The picture id goes to the dimensions dialog.
  CAsphaltScreedsEditDlg(int pictureId, CString title, CString nameLabel, CString widthLabel,
                         CString secondLabel, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CAsphaltScreedsEditDlg() override;

  void SetScreeds(const Screeds& screeds, CString current);
  void GetScreeds(Screeds& screeds, CString& current) const;

  BOOL OnInitDialog() override;

  // For the tests.
  CListCtrl& List() { return m_list; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonNew();
  afx_msg void OnButtonDelete();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void FillList();
  int SelectedRow() const;
  // Runs the dimensions dialog on `screed`; true, with the entered values in it, after its OK.
  bool EnterScreed(DualPaverScreed& screed);
  void DeleteButtons();

  CString m_title, m_nameLabel, m_widthLabel, m_secondLabel;
  int m_pictureId;
  Screeds m_screeds;
  CString m_current;
  CFont m_listFont;
  VU21ListCtrl m_list;
  std::array<VU21BitmapButton*, 3> m_buttons{}; // Edit, New, Delete
};

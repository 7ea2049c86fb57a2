// The pages of the QJ3 creation wizard. Each page asks its wizard where Next and Back lead and
// activates that page itself; Next first copies the page's choice into the target afresh.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/StringEdit.h"
#include "pemrin/WizardSheet.h"
#include "project/LayerCombo.h"

#include <functional>
#include <memory>
#include <vector>

class CQJ3Wizard;

class CQJ3WizardPage : public CWizardPage {
public:
  CQJ3WizardPage(UINT templateId, int page) : CWizardPage(templateId, nullptr), m_page(page) {}

  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  CQJ3Wizard* m_wizard = nullptr;

protected:
  // Copies the page's choice into the target; false keeps the page.
  virtual bool Apply() { return true; }
  const int m_page;
};

// The chosen records of a page's virtual list, kept from the list's selection notifications: a
// click on a row toggles its record (after emptying the choice, unless the list is in its
// multiple-selection state); a range replaces the choice by the range's records, and a range
// without its set flag empties it. Afterwards the list shows exactly the chosen records selected.
class CQJ3WizardRowChoice {
public:
  // The record (source item) a list row shows.
  using RecordOf = std::function<int(int row)>;
  CQJ3WizardRowChoice(VU21ListCtrl& list, std::vector<int>& chosen, RecordOf record)
      : m_list(list), m_chosen(chosen), m_record(std::move(record))
  {
  }
  void Click(int row);
  void Range(const VU21ListCtrl::SELECTION_RANGE& range, bool select);
  // Adds the records of the rows the list shows selected.
  void TakeSelection();
  // Selects exactly the rows of the chosen records.
  void Show();

private:
  VU21ListCtrl& m_list;
  std::vector<int>& m_chosen;
  RecordOf m_record;
};

// The Surface and Patterns pages: a list of the source's items, the chosen ones copied on Next.
class CQJ3WizardListDlg : public CQJ3WizardPage {
public:
  CQJ3WizardListDlg(UINT templateId, int page, int listId);
  BOOL OnInitDialog() override;

  // Records chosen, in record order: selected in the list or chosen by its notifications, or all
  // with the preselection flags.
  std::vector<int> ChosenRows();

protected:
  virtual const wchar_t* Caption() const = 0;
  virtual int RowCount() const = 0;
  virtual CString RowText(int row) const = 0;
  // The icon of a row, -1 for none (and no icons at all when the page has no strip).
  virtual int RowIcon(int) const { return -1; }
  virtual UINT IconStrip() const { return 0; }
  // The row of the source's current item, -1 when none.
  virtual int CurrentRow() const = 0;
  static CString SortText(const void* page, int record, int column);
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnCellClicked(WPARAM, LPARAM record);
  afx_msg LRESULT OnSelectRange(WPARAM, LPARAM record);
  afx_msg LRESULT OnShiftSelect(WPARAM, LPARAM record);
  const int m_listId;
  VU21ListCtrl m_list;
  CImageList m_icons;
  CFont m_font;
  std::vector<int> m_chosen;
  CQJ3WizardRowChoice m_choice{m_list, m_chosen, [this](int row) { return m_list.GetItemIndex(row); }};
  DECLARE_MESSAGE_MAP()
};

class CQJ3WizardSurfaceDlg : public CQJ3WizardListDlg {
public:
  CQJ3WizardSurfaceDlg();

protected:
  const wchar_t* Caption() const override { return L"Surface(s)"; }
  int RowCount() const override;
  CString RowText(int row) const override;
  int RowIcon(int row) const override;
  UINT IconStrip() const override;
  int CurrentRow() const override;
  bool Apply() override;
};

class CQJ3WizardPatternsDlg : public CQJ3WizardListDlg {
public:
  CQJ3WizardPatternsDlg();

protected:
  const wchar_t* Caption() const override;
  int RowCount() const override;
  CString RowText(int row) const override;
  int CurrentRow() const override;
  bool Apply() override;

private:
  CString m_caption;
};

// The Lines and Points pages: None, All, Selected only or By layer, with a layer list.
class CQJ3WizardChoiceDlg : public CQJ3WizardPage {
public:
  CQJ3WizardChoiceDlg(UINT templateId, int page, int firstRadio);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_choice = 0; // 0 none, 1 all, 2 selected, 3 by layer

protected:
  // The caption and the four choices' texts.
  virtual const wchar_t* Text(int i) const = 0;
  // The number of the source's selected items.
  virtual std::uint32_t SelectedInSource() const = 0;
  afx_msg void OnChoice(UINT id);
  void EnableLayers();
  const int m_firstRadio;
  CLayerCombo m_layers;
  DECLARE_MESSAGE_MAP()
};

class CQJ3WizardLinesDlg : public CQJ3WizardChoiceDlg {
public:
  CQJ3WizardLinesDlg();

protected:
  const wchar_t* Text(int i) const override;
  std::uint32_t SelectedInSource() const override;
  bool Apply() override;
};

class CQJ3WizardPointsDlg : public CQJ3WizardChoiceDlg {
public:
  CQJ3WizardPointsDlg();

protected:
  const wchar_t* Text(int i) const override;
  std::uint32_t SelectedInSource() const override;
  bool Apply() override;
};

class CQJ3WizardControlDlg : public CQJ3WizardPage {
public:
  CQJ3WizardControlDlg();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_localisation = 0;
  int m_connection = 0;

protected:
  bool Apply() override;
  afx_msg void OnLocalisation();
  DECLARE_MESSAGE_MAP()
};

class CQJ3WizardTarvelloDlg : public CQJ3WizardPage {
public:
  CQJ3WizardTarvelloDlg();
  BOOL OnInitDialog() override;

protected:
  bool Apply() override;
  afx_msg void OnOffline();
  // Shows every recipient, or the ones online, each selected when chosen.
  void FillList();
  // Takes the list's selection into the wizard's chosen recipients.
  void TakeSelection();
  // Clears the import options the recipients chosen since `before` do not take.
  void CheckNewlyChosen(const std::vector<int>& before);
  static CString SortText(const void* page, int record, int column);
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnCellClicked(WPARAM, LPARAM record);
  afx_msg LRESULT OnSelectRange(WPARAM, LPARAM record);
  afx_msg LRESULT OnShiftSelect(WPARAM, LPARAM record);
  // The recipient a list row shows (-1 for none).
  int RecipientOf(int row) const;
  VU21ListCtrl m_list;
  CImageList m_icons;
  CFont m_font;
  CDescriptionEdit m_messageEdit;
  std::vector<int> m_rows; // the recipient each record of the list shows
  std::unique_ptr<CQJ3WizardRowChoice> m_choice;
  DECLARE_MESSAGE_MAP()
};

class CQJ3WizardFlagsDlg : public CQJ3WizardPage {
public:
  CQJ3WizardFlagsDlg();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  afx_msg void OnSetCurrent();
  // The four other options follow the set-current box when recipients are chosen.
  void EnableOptions();
  // Set current, overwrite project, overwrite surfaces, replace lines, replace points.
  VU21CheckBox m_boxes[5];
  DECLARE_MESSAGE_MAP()
};

class CQJ3WizardSummaryDlg : public CQJ3WizardPage {
public:
  CQJ3WizardSummaryDlg();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;

  CString m_summary;
};

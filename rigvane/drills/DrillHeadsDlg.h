// CDrillHeadsDlg ("Feeders"): the setup page on which the user keeps the drill's heads. It lists
// the drill record's heads in record order with their type (tilting or not, extending or not)
// and holds no copy of them: each New, Edit and Delete reads the record afresh and writes it
// back at once. New and Edit hand the head to an editor (the head wizard unless one is set),
// which fills in the head and answers IDOK, or answers anything else to change nothing; the
// head edited or added becomes the current head. Delete removes the first head of the selected
// row's name and leaves the current head's name as it was.
#pragma once

#include "platform/mfc/CommonControls.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <functional>

struct XMLDrill;
struct XMLDrillHead;
class VU21BitmapButton;

class CDrillHeadsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13092;
  static constexpr UINT kList = 14044;
  static constexpr UINT kEdit = 13112;
  static constexpr UINT kNew = 13138;
  static constexpr UINT kDelete = 13102;

  // Defines (`name` empty) or edits the head of that name: fills `head` and answers IDOK, or
  // answers something else when the user cancelled.
  using HeadEditor = std::function<INT_PTR(const CString& name, XMLDrillHead& head, CWnd* parent)>;

  CDrillHeadsDlg();
  ~CDrillHeadsDlg() override;

  void SetHeadEditor(HeadEditor editor) { m_editor = std::move(editor); }
  // The default editor: runs the head wizard on the wizard's machine file.
  static HeadEditor HeadWizardEditor();
  // "Drill (Tilting|Non-tilting, Extending|Non-extending)" from a head's flags.
  static CString TypeText(WORD flags);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  virtual void FillHeadList();

  CListCtrl& List() { return m_list; }
  VU21BitmapButton* Button(UINT id) const;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonNew();
  afx_msg void OnButtonDelete();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  XMLDrill ReadDrill() const;
  void WriteDrill(const XMLDrill& drill);
  int SelectedRow() const;
  void DeleteButtons();

  CListCtrl m_list;
  HeadEditor m_editor;
  std::array<VU21BitmapButton*, 3> m_buttons{}; // Edit, New, Delete
};

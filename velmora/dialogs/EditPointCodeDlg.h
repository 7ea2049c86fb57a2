// velmora::CEditPointCodeDlg edits a point's four attribute texts (its extended codes), attribute
// 1 to 4, each labelled "Attribute" and its digit. The opener sets the texts before DoModal and
// reads them after OK; Cancel leaves them as they were.
#pragma once

#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"

#include <array>

class CQuantityUnits;

namespace velmora {

class CEditPointCodeDlg : public CDialog {
public:
  CEditPointCodeDlg();
  ~CEditPointCodeDlg() override;

  std::array<CString, 4> m_codes;
  CQuantityUnits* m_pUnits = nullptr;

  std::array<CStatic, 4> m_labels;
  std::array<CDescriptionEdit, 4> m_edits;

  // The label and edit ids of attribute k (0 to 3).
  static int LabelId(int k);
  static int EditId(int k);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};

} // namespace velmora

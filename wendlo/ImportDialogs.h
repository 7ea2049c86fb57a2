// The dialogs the import paths share: the choice of one cross-section layer when a road file
// holds several (shown on the import's worker thread, without an owner window).
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/brastel/QelvString.h"

#include <vector>

class CImportXSectionLayerChoiceDlg : public CDialog {
public:
  explicit CImportXSectionLayerChoiceDlg(CWnd* parent);

  // The result: set by the caller before the dialog opens and by OK (empty: all layers).
  void SetResultText(const wchar_t* text);
  const wchar_t* ResultText() const { return m_szResult; }

  // The layer names, in the order the combo box lists them after "<All Layers>".
  std::vector<qelv_text::CQelvStringT<wchar_t>> m_layerNames;
  CComboBox m_combo;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

private:
  wchar_t m_szResult[256] = {};
};

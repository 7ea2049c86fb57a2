// The dialogs the import paths share: the choice of one cross-section layer when a road file
// holds several (shown on the import's worker thread, without an owner window), and the question
// for a new name or number of an imported point whose name is taken or invalid.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "platform/brastel/QelvString.h"
#include "platform/mfc/Afx.h"

#include <vector>

class VU21BitmapButton;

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

// Results of DoModal besides IDOK (1) and IDCANCEL (2).
inline constexpr int kNewNameSkip = 1001;
inline constexpr int kNewNameOkAll = 1002;

class CPointFileImportNewNameDlg : public VU21GenericDlg {
public:
  CPointFileImportNewNameDlg(const CString& caption, CWnd* parent);
  ~CPointFileImportNewNameDlg() override;

  void SetOldPointName(wchar_t* name) { m_pOldPointName = name; }
  wchar_t* GetOldPointName() const { return m_pOldPointName; }
  void SetNewPointName(const CString& name) { m_strNewPointName = name; }
  CString GetNewPointName() const { return m_strNewPointName; }
  void SetNewPointNumber(int number) { m_nNewPointNumber = number; }
  int GetNewPointNumber() const { return m_nNewPointNumber; }

  // True: a control-point name is asked for; false: a point number.
  bool m_bNameMode = false;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnOkAll();
  afx_msg void OnSkip();
  afx_msg void OnDestroy();
  // 1 when the number is acceptable; an empty (the edit's unset value) or negative one is
  // refused with a message box and gives 0.
  int NewPointNumberOK();
  DECLARE_MESSAGE_MAP()

private:
  // Reads the controls; false when the number is refused.
  bool TakeControls();

  VU21BitmapButton* m_pOkAllButton = nullptr;
  VU21BitmapButton* m_pSkipButton = nullptr;
  wchar_t* m_pOldPointName = nullptr;
  int m_nNewPointNumber = 0;
  CDescriptionEdit m_oldNameEdit;
  CIntegerEdit m_numberEdit;
  CString m_strNewPointName;
  CDescriptionEdit m_nameEdit;
  CString m_strCaption;
};

// CDialogCheckBox: a dialog of one check box that records whether the advanced option is
// wanted. Its owner sets m_advanced, shows it modally and reads m_advanced back (1: ticked);
// OK takes the box's state (the dialog base's OK reads the controls).
#pragma once

#include "pemrin/GenericDlg.h"

class CDialogCheckBox : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13048;
  static constexpr UINT kAdvanced = 13228;

  explicit CDialogCheckBox(CWnd* parent = nullptr);
  ~CDialogCheckBox() override;

  BOOL OnInitDialog() override;

  int m_advanced = 0;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()
};

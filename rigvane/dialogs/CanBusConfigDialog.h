// CCanBusConfigDialog: the one option offered before the sensors on the machine's bus are
// searched, "Find all sensors", set when the dialog opens. The dialog keeps no result: an opener
// that needs the choice reads it before the dialog ends, through the option hook.
#pragma once

#include "pemrin/GenericDlg.h"

#include <functional>

class CCanBusConfigDialog : public VU21GenericDlg {
  DECLARE_DYNAMIC(CCanBusConfigDialog)
public:
  static constexpr UINT IDD = 13047;
  static constexpr UINT kFindAll = 14102;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT IDS_FIND_ALL = 13413;

  explicit CCanBusConfigDialog(CWnd* parent = nullptr);
  ~CCanBusConfigDialog() override;

  BOOL OnInitDialog() override;

  // Called on OK, before the dialog ends, with whether "Find all sensors" is set.
  std::function<void(bool findAll)> m_onFindAllRead;

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()
};

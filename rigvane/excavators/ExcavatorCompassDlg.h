// CExcavatorCompassDlg: the setup-wizard form of the attachments dialog, working on the wizard's
// machine file: the attachments page's list, Edit and Delete, with two differences: New first
// shows a provisional row ("None", 1 m wide, 1.5 m long) and marks it, which stays until the next
// fill when the definition is cancelled; and leaving with Next keeps the record's current
// attachment as the buttons left it. No page list offers it (the attachments page stands in the
// excavator's list).
#pragma once

#include "rigvane/excavators/ExcavatorBucketsDlg.h"

class CExcavatorCompassDlg : public CExcavatorBucketsDlg {
  DECLARE_DYNCREATE(CExcavatorCompassDlg)
public:
  static constexpr UINT IDD = 13115;
  static constexpr UINT kNoneText = 13707;

  CExcavatorCompassDlg();
  ~CExcavatorCompassDlg() override;

  LRESULT OnWizardNext() override;

protected:
  afx_msg void OnNewWithProvisionalRow();
  DECLARE_MESSAGE_MAP()
};

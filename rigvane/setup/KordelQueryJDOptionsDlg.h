// CKordelQueryJDOptionsDlg: asks the Kordel control-box system for the options of an integrated
// tractor (its machine-options request, which waits a bounded time for the box's answer). An
// answer of any status other than "none yet" leaves its machine type and control type in the
// dialog, a failure answer too.
#pragma once

#include "rigvane/setup/QueryJDOptionsDlg.h"

class CKordel;

class CKordelQueryJDOptionsDlg : public CQueryJDOptionsDlg {
public:
  static constexpr UINT IDD = 14863;
  static constexpr UINT kTimerId = 1013;
  static constexpr UINT kPicture = 14929;

  // `box` is not owned; null: the query ends at once with no answer.
  explicit CKordelQueryJDOptionsDlg(CKordel* box, CWnd* parent = nullptr);

protected:
  bool HasSource() const override { return m_box != nullptr; }
  bool AskOnce(int& status) override;
  CString CancellingText() const override { return L"Cancelling..."; }

private:
  CKordel* m_box;
};

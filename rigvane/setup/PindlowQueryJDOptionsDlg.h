// CPindlowQueryJDOptionsDlg: asks the Pindlow control box's component runtime for the options of
// an integrated tractor, through the options reader. The reader sets the machine type and the
// control type to their not-reported values at each call and passes on only the values it
// knows; the dialog keeps what the last call left.
#pragma once

#include "rigvane/setup/QueryJDOptionsDlg.h"

namespace mc {
class CJdOptions;
}

class CPindlowQueryJDOptionsDlg : public CQueryJDOptionsDlg {
public:
  static constexpr UINT IDD = 15514;
  static constexpr UINT kTimerId = 1012;
  static constexpr UINT kPicture = 15505;

  // `options` is not owned; null: the query ends at once with no answer.
  explicit CPindlowQueryJDOptionsDlg(mc::CJdOptions* options, CWnd* parent = nullptr);

protected:
  bool HasSource() const override { return m_options != nullptr; }
  bool AskOnce(int& status) override;
  CString CancellingText() const override;

private:
  mc::CJdOptions* m_options;
};

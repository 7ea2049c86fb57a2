// CImplementPointCombo: a combo box of the control set bound to an implement's points of interest,
// listing the names a user may choose (the listed points) and selecting one of them; and its data
// exchange, which binds the combo to a dialog's control once.
#pragma once

#include "pemrin/ComboBox.h"

class CDataExchange;
class CImplement;

class CImplementPointCombo : public VU21ComboBox {
  DECLARE_DYNAMIC(CImplementPointCombo)
public:
  CImplementPointCombo() = default;
  ~CImplementPointCombo() override = default;

  // Empties the list and binds `implement` (not owned; null binds none). With an implement, lists
  // its listed point names and selects `select` (compared without case) or, when `select` is
  // null, the implement's primary point; nothing is selected when no name matches.
  void Initialise(CImplement* implement, const wchar_t* select);
  // The text of the selected entry; empty when nothing is selected.
  CString GetCurPoint();
  CImplement* Implement() const { return m_implement; }

protected:
  DECLARE_MESSAGE_MAP()

private:
  CImplement* m_implement = nullptr;
};

// Binds `combo` to the dialog's control `nIDC` on the first exchange; a combo that has its window
// already is left alone.
void DDX_ImplementPointControl(CDataExchange* pDX, int nIDC, CImplementPointCombo& combo);

// CProjectCombo: a picker of the site's control projects. It lists the GC3 files of the suite's
// data folder by their stored names and loads the chosen one into a CProject. Each item owns a
// copy of its file's full path.
#pragma once

#include "pemrin/ComboBox.h"

class CDataExchange;
class CProject;

class CProjectCombo : public VU21ComboBox {
  DECLARE_DYNCREATE(CProjectCombo)
public:
  CProjectCombo() = default;
  ~CProjectCombo() override;

  // Lists the data folder's GC3 files (any letter case of the ending) whose header reads and
  // selects the project's own file (the first item when it is not listed).
  void Initialise(CProject* project);
  // 0 without a selection, 1 when the selected file is the project's file already, else the
  // project's read result for the selected file.
  int LoadCurSel();
  // The full path of item i; empty for no item.
  CString PathOf(int item);

protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ReleasePaths();

  CProject* m_pProject = nullptr;
};

void DDX_ProjectControl(CDataExchange* pDX, int nIDC, CProjectCombo& control);

#include "rigvane/excavators/ExcavatorCompassDlg.h"

#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"

IMPLEMENT_DYNCREATE(CExcavatorCompassDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CExcavatorCompassDlg, CExcavatorBucketsDlg)
ON_BN_CLICKED(CExcavatorCompassDlg::kNew, &CExcavatorCompassDlg::OnNewWithProvisionalRow)
END_MESSAGE_MAP()

CExcavatorCompassDlg::CExcavatorCompassDlg() : CExcavatorBucketsDlg(IDD) {}

CExcavatorCompassDlg::~CExcavatorCompassDlg() = default;

void CExcavatorCompassDlg::OnNewWithProvisionalRow()
{
  CString none = gnss_page::Text(kNoneText);
  if (none.IsEmpty())
    none = L"None";
  const int row = AddRow(none, 1.0, 1.5);
  List().SetSelectionMark(row);
  OnButtonNew();
}

LRESULT CExcavatorCompassDlg::OnWizardNext()
{
  return CRigvanePage::OnWizardNext();
}

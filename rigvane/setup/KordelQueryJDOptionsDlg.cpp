#include "rigvane/setup/KordelQueryJDOptionsDlg.h"

#include "dovrel/kordel/Kordel.h"

CKordelQueryJDOptionsDlg::CKordelQueryJDOptionsDlg(CKordel* box, CWnd* parent)
    : CQueryJDOptionsDlg(IDD, kTimerId, kPicture, L"ICON_TRACTOR", parent), m_box(box)
{
}

bool CKordelQueryJDOptionsDlg::AskOnce(int& status)
{
  status = 0;
  int machineType = 0;
  int controlType = 0;
  if (!m_box->GetMachineOptions(status, machineType, controlType))
    return false;
  if (status != 0)
    StoreTypes(machineType, controlType);
  return true;
}

#include "rigvane/setup/PindlowQueryJDOptionsDlg.h"

#include "dovrel/mc/JdOptions.h"

CPindlowQueryJDOptionsDlg::CPindlowQueryJDOptionsDlg(mc::CJdOptions* options, CWnd* parent)
    : CQueryJDOptionsDlg(IDD, kTimerId, kPicture, L"ICON_PINDLOW", parent), m_options(options)
{
}

bool CPindlowQueryJDOptionsDlg::AskOnce(int& status)
{
  UniversalOAF::Status answer = 0;
  UniversalOAF::MachineType machineType = kNoMachineType;
  UniversalOAF::ControlType controlType = kNoControlType;
  const bool answered = m_options->GetOptions(answer, machineType, controlType);
  StoreTypes(machineType, controlType);
  status = answer;
  return answered;
}

// The string table's id for this text (14544) names another text in this library: built in.
CString CPindlowQueryJDOptionsDlg::CancellingText() const { return L"Cancelling..."; }

// The dialogs the long-range Bluetooth instrument page opens: defined here, with the dialogs
// folder's classes, since the setup pages' folder sits below it.
#include "rigvane/dialogs/AddLRBtLPSDlg.h"
#include "rigvane/dialogs/MX3ListDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"

CLPSCommsLRBtDlg::InstrumentDialog CLPSCommsLRBtDlg::s_instrumentDialog =
    [](CLPSCommsLRBtDlg::Instrument& instrument, bool primaryIdle, bool mainAux, CWnd* parent) {
      CAddLRBtLPSDlg dialog(parent, 0);
      dialog.m_name = instrument.name;
      dialog.m_address = instrument.address;
      dialog.m_passkey = instrument.passkey;
      dialog.m_location = instrument.role;
      dialog.m_inUse = instrument.inUse;
      dialog.m_singleLocation = primaryIdle;
      dialog.m_mainAux = mainAux;
      if (dialog.DoModal() != IDOK)
        return false;
      instrument = {dialog.m_name, dialog.m_address, dialog.m_passkey, dialog.m_location, dialog.m_inUse};
      return true;
    };

CLPSCommsLRBtDlg::MachineFileDialog CLPSCommsLRBtDlg::s_machineFileDialog = [](const CString& machineName,
                                                                               CWnd* parent) {
  CMX3ListDlg dialog(machineName, parent, 0);
  return dialog.DoModal() == IDOK ? dialog.GetSelectedFile() : CString();
};

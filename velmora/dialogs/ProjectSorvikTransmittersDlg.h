// CProjectSorvikTransmittersDlg: the "pzGPS Transmitters" page of the project's control-points
// sheet. It keeps the project's list of laser transmitters (serial number, firmware, factory
// calibration): rows are added and deleted, a serial number is edited in place, calibration is
// downloaded from a transmitter on a serial port or copied from another project file.
//
// Every change goes into the project's transmitter list at once; the sheet's OK or Cancel does
// not undo it.
#pragma once

#include "dovrel/laser/SorvikTransmitter.h"
#include "pemrin/ListCtrl.h"
#include "platform/base/String.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/PropertySheet.h"

#include <functional>

class CQJ3File;
class CQuantityUnits;

class CProjectSorvikTransmittersDlg : public CPropertyPage {
public:
  CProjectSorvikTransmittersDlg(CQJ3File& project, const CQuantityUnits& units);
  ~CProjectSorvikTransmittersDlg() override;

  // Rebuilds the rows from the project's transmitter list, keeping the selected row.
  void FillList();
  // Rebuilds the port list from the serial ports COM1 to COM9 that exist.
  void FillPortList();

  // The COM port number last used (1 when nothing else is known).
  unsigned m_transmitterPort = 1;

  // The link's waits for a download (the system's unless a test sets its own).
  SorvikTransmitterWaits m_waits;
  // Asks for the file "Copy..." reads; empty: cancelled. Unset: the standard open dialog.
  std::function<CString()> m_chooseCopyFile;
  // Called after every change to the project's transmitter list, so that the opener can mark
  // its document modified (the change is in the project whatever the sheet's end).
  std::function<void()> m_onChange;

  VU21ListCtrl m_list;
  CComboBox m_ports;

  CQJ3File& Project() const { return *m_pProject; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnCopy();
  afx_msg void OnDownload();
  afx_msg LRESULT OnListEndEdit(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  // The first selected row when it is a transmitter of the project; -1 otherwise.
  int SelectedTransmitter() const;
  void Changed();
  void ReadStoredPort();

  CQJ3File* m_pProject;
  const CQuantityUnits* m_pUnits;
};

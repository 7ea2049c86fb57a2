// CControlInterface: the part every device channel of a machine shares -- GNSS receivers handing
// out slope sensors, machine, valve, steering, LED, rotation and 2D elevation controllers. It
// holds the comms state, the event the device signals its owner with and a request to cancel a
// connection attempt, and fixes the operations the machine model opens, closes, persists and
// menu-drives any device with.
//
// Every interface class derives from it as a virtual base, so a controller that implements
// several interfaces holds one comms state, one event and one cancel request whichever interface
// pointer a caller holds. The comms state and the cancel request are atomics: the device writes
// them on its own threads while the machine reads them on others.
#pragma once

#include "dovrel/sensor/CommsState.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <vector>

class CWnd;
class CXMLMachineFile;
class VU21GenericDlg;
class VU21TabDialog;
struct MenuTree;

class CControlInterface {
public:
  CControlInterface() = default;
  CControlInterface(const CControlInterface& other);
  CControlInterface& operator=(const CControlInterface& other);
  virtual ~CControlInterface() = default;

  virtual bool OpenComms() = 0;
  virtual bool CloseComms() = 0;
  virtual bool CommsDisconnected();
  virtual bool CommsIsConnected();
  virtual bool ShouldRetryCommsOpen();
  virtual CString Identifier() const = 0;
  virtual UINT StringID() const = 0;
  virtual void CancelCommsOpenAttempt();
  virtual void BuildXML(CXMLMachineFile& file) = 0;
  virtual void UpdateParametersFromXML(CXMLMachineFile& file) = 0;
  // Menu protocol: append entries numbered from `firstId` and return the next free id.
  virtual int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus);
  virtual int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus);
  virtual bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result);
  virtual bool EndMenuRequest(UINT id, int result, bool& changed);
  virtual void SetSensorDataEvent(HANDLE event);
  virtual void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet);
  virtual void EndDiagnostics();
  virtual CString FirmwareVersion();
  virtual CString SystemError();

  // The shared comms state as the device last wrote it.
  CommsState ControlCommsState() const { return m_commsState.load(); }
  HANDLE SensorDataEvent() const { return m_sensorDataEvent.load(); }
  bool CommsOpenCancelled() const { return m_cancelOpen.load(); }

protected:
  void SetControlCommsState(CommsState state) { m_commsState.store(state); }

private:
  std::atomic<CommsState> m_commsState{COMMS_DISCONNECTED};
  std::atomic<HANDLE> m_sensorDataEvent{INVALID_HANDLE_VALUE};
  std::atomic<bool> m_cancelOpen{false};
};

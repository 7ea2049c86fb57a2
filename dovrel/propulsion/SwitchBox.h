// CSwitchBox: a thread-safe holder of a word of switch bits beside a switch-control interface.
// Any thread may set the word; a change signals the box's change event. The word is handed out
// only while the switch controller is connected. A switch box has no machine-file record.
#pragma once

#include "dovrel/sensor/CommsState.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class CSwitchControlInterface;
class CXMLMachineFile;

class CSwitchBox {
public:
  // Nothing is read from the file.
  explicit CSwitchBox(CXMLMachineFile& file);
  CSwitchBox(const CSwitchBox&) = delete;
  CSwitchBox& operator=(const CSwitchBox&) = delete;

  virtual ~CSwitchBox();
  // Signals the change event, outside the lock, when `switches` differs from the word held.
  virtual void SetSwitches(ULONG switches);
  // The word, only while a switch controller is set and connected; else false, `switches` left.
  virtual bool GetSwitches(ULONG& switches);
  // Not owned.
  virtual void SetControlInterface(CSwitchControlInterface* controller);
  virtual void BuildXML(CXMLMachineFile& file);
  virtual void UpdateParametersFromXML(CXMLMachineFile& file);

  // The controller's state, disconnected without one.
  CommsState GetCommsState();
  // Auto-reset; signalled when the word changes.
  HANDLE ChangeEvent() const { return m_changeEvent; }

private:
  HANDLE m_changeEvent;
  ULONG m_switches = 0;
  CSwitchControlInterface* m_controller = nullptr;
  CCriticalSection m_lock;
};

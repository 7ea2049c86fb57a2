// CHeadingSensor: the base of compasses and the other heading sources of a machine. It keeps the
// raw heading the driver last gave (radians from grid north, clockwise), a zero reference
// subtracted from it, and the switches that decide whether the heading may be used: in use by
// the machine, enabled by the user (and not inhibited, and allowed by the current alignment), and
// online. While any of them is off both heading reads give 0.
//
// Drivers write the heading from their reader threads; the machine reads it on its event thread.
// The raw and zero heading sit under the heading lock (writes included); the switches and the
// change event are atomics.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

#include <atomic>

class CXMLMachineFile;

class CHeadingSensor {
public:
  CHeadingSensor();
  virtual ~CHeadingSensor();
  CHeadingSensor(const CHeadingSensor&) = delete;
  CHeadingSensor& operator=(const CHeadingSensor&) = delete;

  virtual bool OpenComms();
  virtual bool CloseComms();
  virtual CString Identifier() const;
  virtual void SetChangeEvent(HANDLE event);
  // Drivers signal the sensor's own event again.
  virtual void RemoveChangeEvent();
  virtual void BuildXML(CXMLMachineFile& file);
  virtual void UpdateParametersFromXML(CXMLMachineFile& file);
  // Raw minus zero heading in [0, 2pi), or 0 while the sensor is not usable.
  virtual double GetHeading() const;
  // The raw heading, or 0 while the sensor is not usable.
  virtual double GetRawHeading() const;
  virtual void StartCalibration();
  virtual void StopCalibration();
  virtual bool Calibrating() const;
  // The current direction becomes heading 0.
  virtual void SetZero();
  virtual bool Online() const;
  virtual void SetOnline(bool online);
  virtual bool InUse() const;
  // Turning it on for an offline sensor opens its comms.
  virtual void SetInUse(bool inUse);
  // False when inhibited; else false on a simple-slope and true on a dual-slope current
  // alignment of the site's project; else the user's setting.
  virtual bool Enabled() const;
  // Turning it on for an offline sensor opens its comms.
  virtual void SetEnabled(bool enabled);
  virtual bool EnabledByUser() const;
  virtual void Inhibit(bool inhibit);
  virtual void SetHeading(double heading);

  HANDLE ChangeEvent() const { return m_changeEvent.load(); }
  HANDLE OwnEvent() const { return m_ownEvent; }

protected:
  // Stores `heading` as the raw heading under the heading lock; whether it differed.
  bool ExchangeRawHeading(double heading);
  // Sets the two switches without opening anything (a record read).
  void StoreInUse(bool inUse) { m_inUse.store(inUse); }
  void StoreEnabledByUser(bool enabled) { m_enabledByUser.store(enabled); }
  // Whether in use, enabled and online all hold.
  bool Usable() const;
  // The heading lock (re-entrant), for drivers that store values beside the raw heading in step
  // with it.
  CCriticalSection& HeadingLock() const { return m_lock; }

private:
  double m_rawHeading = 0.0;  // under m_lock
  double m_zeroHeading = 0.0; // under m_lock
  std::atomic<bool> m_inUse{false};
  std::atomic<bool> m_enabledByUser{false};
  std::atomic<bool> m_inhibited{false};
  std::atomic<bool> m_online{false};
  std::atomic<HANDLE> m_changeEvent{nullptr};
  HANDLE m_ownEvent = nullptr;
  mutable CCriticalSection m_lock;
};

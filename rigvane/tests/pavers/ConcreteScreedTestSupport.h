// What the concrete screed machine's tests share: its machine file, a receiver whose position the
// test sets, a Zuzizoru controller that decodes the heartbeat frames the test hands it, and a
// machine of the tests' own that puts both in place and lets the test move its clock.
#pragma once

#include "dovrel/machine_controllers/Zuzizoru.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "rigvane/pavers/ConcreteScreedMachine.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include <atomic>
#include <memory>

namespace screedtest {

// A Zuzizoru controller that takes CAN frames from the test as from its link.
class FrameZuzizoru : public CZuzizoru {
public:
  using CZuzizoru::CZuzizoru;
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  // The link goes to the CAN emulator's port pair at `base` (a test peer's).
  void UsePortBase(WORD base)
  {
    m_emulatorPortBase = base;
    m_emulatorReadWaitMs = 10;
  }
  // The heartbeat frame with both direction codes (screed in bits 0-1, driving in bits 2-3).
  static tagCAN_PACKET Heartbeat(int screed, int driving)
  {
    const BYTE byte1 = static_cast<BYTE>((screed & 3) | ((driving & 3) << 2));
    return CanFrame(0x18FF4501, CAN_FLAG_EXTENDED, 8, {0, byte1, 0, 0, 0, 0, 0, 0});
  }
  void Directions(int screed, int driving) { Receive(Heartbeat(screed, driving)); }
};

// A receiver whose fix (and the extrapolation of it) the test sets.
class FixedFix : public pavertest::FixedReceiver {
public:
  using pavertest::FixedReceiver::FixedReceiver;
  bool ExtrapolatePosition(DWORD, double, CGeoPoint& out) override
  {
    out = position;
    return valid;
  }
};

inline pavertest::PaverFileSpec ScreedSpec(SensorMountPoint mount = SMP_IMPLEMENT_LEFT,
                                           const CString& controlType = L"Zuzizoru")
{
  pavertest::PaverFileSpec spec;
  spec.mount = mount;
  spec.controlType = controlType;
  spec.receivers = {{CDualPaver::kImplementLeft}, {CDualPaver::kImplementRight}};
  return spec;
}

class TestScreedMachine : public CConcreteScreedMachine {
public:
  using CConcreteScreedMachine::CConcreteScreedMachine;

  // Puts a receiver of the test's in place of the primary one and a frame-fed Zuzizoru in place of
  // the controller; the path estimator runs on the test's clock.
  void UseTestParts(CXMLMachineFile& file)
  {
    if (m_primaryGPS) {
      fix = new FixedFix(m_primaryGPS->Name(), file, m_positionEvent);
      fix->SetMountPosition(m_primaryGPS->MountPosition());
      for (CPositionSensor*& listed : m_positionSensors)
        if (listed == m_primaryGPS)
          listed = fix;
      if (m_primarySensor == m_primaryGPS)
        m_primarySensor = fix;
      delete m_primaryGPS;
      m_primaryGPS = fix;
    }
    zuzizoru = new FrameZuzizoru(file);
    CControlInterface* old = m_paverController;
    for (CControlInterface*& listed : m_controlInterfaces)
      if (listed == old)
        listed = zuzizoru;
    m_paverController = zuzizoru;
    m_steeringControl = zuzizoru;
    m_slopeControl = nullptr;
    m_controllerSlopeChannels.clear();
    delete old;
    m_propulsion->SetControlInterface(zuzizoru);
    SetupScreed();
    m_path.SetClock(&clock);
  }
  // One control step's heading with the receiver at (north, east): the clock moves 100 ms.
  void StepAt(double north, double east)
  {
    clock.tick += 100;
    fix->position.SetGrid(north, east, 50.0);
    fix->valid = true;
    {
      CSingleLock hold(&m_positionLock, TRUE);
      m_lastPosition = fix->position;
    }
    CalcHeading(0.0);
  }
  double HeadingNow()
  {
    CSingleLock hold(&m_positionLock, TRUE);
    return m_heading;
  }
  void SetHeadingNow(double heading)
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  bool ReversingNow()
  {
    CSingleLock hold(&m_positionLock, TRUE);
    return m_reversing;
  }
  using CMachine::SetSimulatorActive;
  // The heading passes run so far (the event thread's among them).
  std::atomic<int> headingPasses{0};
  void CalcHeading(double minimumMove) override
  {
    CConcreteScreedMachine::CalcHeading(minimumMove);
    ++headingPasses;
  }
  CSensorButtonList*& ButtonList() { return m_sensorButtonList; }

  pavertest::PaverClock clock;
  FixedFix* fix = nullptr;
  FrameZuzizoru* zuzizoru = nullptr;
};

struct Made {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestScreedMachine> machine;
};

inline Made MakeScreed(const pavertest::PaverFileSpec& spec = ScreedSpec())
{
  Made made;
  made.file = pavertest::PaverFile(spec);
  made.machine = std::make_unique<TestScreedMachine>(L"Paver 3", *made.file);
  made.machine->UpdateParametersFromXML(*made.file);
  made.machine->UseTestParts(*made.file);
  return made;
}

} // namespace screedtest

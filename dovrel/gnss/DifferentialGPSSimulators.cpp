/*
 * Joins the GNSS simulator and a receiver class over one shared CGPS base and brings the pair to a
 * connected state with no device. The concrete constructors finish with Connect, which releases
 * the simulation thread and opens the simulated connection. Destruction stops that thread first,
 * then closes the connection.
 */
#include "dovrel/gnss/DifferentialGPSSimulators.h"

namespace {

// A valid code-differential solution: position, valid, differential.
constexpr WORD kSimulatedFix = 0x07;

} // namespace

// DeferThread holds the simulation thread back until Connect, because the thread calls virtual
// methods that a half-built object cannot answer yet. CGPS is a virtual base, so the concrete
// class's own CGPS initialiser is the one that takes effect.
template <class Receiver>
CDifferentialGPSSimulatorT<Receiver>::CDifferentialGPSSimulatorT(const CString& name, CXMLMachineFile& file,
                                                                 HANDLE changeEvent, CGeoPoint& start,
                                                                 std::vector<CPositionSensorSimulator*> others,
                                                                 bool playback)
    : CGPS(name, file, changeEvent),
      CGPSSimulator(DeferThread{}, name, file, changeEvent, start, std::move(others), playback, {}, {}, {}),
      Receiver(name, file, changeEvent, &Receiver::CreateButton)
{
}

template <class Receiver> void CDifferentialGPSSimulatorT<Receiver>::Connect()
{
  ReleaseSimulationThread();
  OpenSensorComms(true);
  SetGPSCommsState(COMMS_CONNECTED);
}

template <class Receiver> CDifferentialGPSSimulatorT<Receiver>::~CDifferentialGPSSimulatorT()
{
  StopSimulationThread();
  m_bUserCancelled.store(true);
  CloseComms();
  StopThreads();
  // An opening or closing still running on another thread finishes first.
  { std::lock_guard open(OpenConfigureLock()); }
}

template <class Receiver> bool CDifferentialGPSSimulatorT<Receiver>::OpenSensorComms(bool first)
{
  CGPSSimulator::OpenSensorComms(first);
  // State, fix and button change under one lock; the button comes last so that it shows the new
  // state and fix.
  std::lock_guard open(OpenConfigureLock());
  SetGPSCommsState(COMMS_CONNECTED);
  SetPosFix(kSimulatedFix);
  RefreshButton();
  return true;
}

template <class Receiver> CSensorButton* CDifferentialGPSSimulatorT<Receiver>::GetButton(CWnd* parent, UINT id)
{
  CSensorButton* button = CGPS::GetButton(parent, id);
  // A button created after the connection was opened missed that refresh, so it is brought up to
  // date here.
  if (GetCommsState() == COMMS_CONNECTED)
    RefreshButton();
  return button;
}

// The template's members are defined in this source file, so a further receiver class needs its
// own instantiation here to link.
template class CDifferentialGPSSimulatorT<CHalvexCodeDifferentialGPS>;
template class CDifferentialGPSSimulatorT<CHalvexSBASGPS>;

CHalvexCodeDiffGPSSimulator::CHalvexCodeDiffGPSSimulator(const CString& name, CXMLMachineFile& file,
                                                         HANDLE changeEvent, CGeoPoint& start,
                                                         std::vector<CPositionSensorSimulator*> others)
    : CGPS(name, file, changeEvent),
      CDifferentialGPSSimulatorT(name, file, changeEvent, start, std::move(others), false)
{
  Connect();
}

CSBASGPSSimulator::CSBASGPSSimulator(const CString& name, CXMLMachineFile& file, HANDLE changeEvent,
                                     CGeoPoint& start, std::vector<CPositionSensorSimulator*> others, bool playback)
    : CGPS(name, file, changeEvent),
      CDifferentialGPSSimulatorT(name, file, changeEvent, start, std::move(others), playback)
{
  // Called from this body rather than the template's constructor, so that the virtual
  // RefreshButton already resolves to this class's override.
  Connect();
}

void CSBASGPSSimulator::RefreshButton()
{
  const WORD fix = PosFix();
  const bool acceptable = CheckAcceptablePositionQuality();
  WithStatusButton([&](CGPSElevationControlButton& b) { ShowSimulatedConnection(b, fix, acceptable); });
}

// What the asphalt paver's drawing and setup page tests share: its machine file (the dual paver
// tests' file with the propulsion's legs of the test's choosing) and the paver made from it as
// the machine factory makes one, with the state the views read open to the test.
#pragma once

#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include <memory>
#include <utility>
#include <vector>

namespace asphaltviewtest {

// The asphalt paver with the state its views read open to the test.
class ViewPaver : public CAsphaltPaver {
public:
  using CAsphaltPaver::CAsphaltPaver;
  // The two outside-controller links as the steering last found them.
  void SetLinksLost(bool niveltronic, bool pc)
  {
    m_niveltronicCommsLost = niveltronic;
    m_pcCommsLost = pc;
  }
  unsigned& CurrentMode() { return m_currentCombination; }
  DWORD& Flags() { return m_renderFlags; }
  void Set2DMode(bool on) { m_in2DMode = on; }
  CGeo7PTrans& BodyFrame() { return m_bodyTrans; }
  CPositionSensor* Primary() const { return m_primarySensor; }
  CPositionSensor* Secondary() const { return m_secondarySensor; }
  CPropulsion* CurrentPropulsion() const { return m_propulsion; }
  using CAsphaltPaver::ShowSlopeControlDlg;
  // Puts a sensor of the test's in the primary or the secondary place and gives back the one it
  // stood for (the test puts that back before the paver goes).
  CPositionSensor* UseSensor(bool primary, CPositionSensor* sensor)
  {
    CPositionSensor*& place = primary ? m_primarySensor : m_secondarySensor;
    return std::exchange(place, sensor);
  }
};

struct MadeAsphalt {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<ViewPaver> paver;
};

// The dual paver tests' file for these choices, its propulsion record carrying `legs` (none: the
// record's own), made into a paver and brought up to date from its file.
inline MadeAsphalt MakeAsphaltPaver(const pavertest::PaverFileSpec& spec, const std::vector<XMLOffset2D>& legs = {})
{
  MadeAsphalt made;
  made.file = pavertest::PaverFile(spec);
  if (!legs.empty()) {
    XMLPropulsion propulsion;
    made.file->ExtractRecord(propulsion, 0);
    propulsion.Offsets = legs;
    made.file->ModifyRecord(propulsion, false, 0);
  }
  made.paver = std::make_unique<ViewPaver>(L"Paver 3", *made.file); // the file's machine
  made.paver->UpdateParametersFromXML(*made.file);
  return made;
}

// Two-track legs: both `ahead`, left and right offsets as given.
inline std::vector<XMLOffset2D> TwoTrackLegs(double ahead, double left, double right)
{
  return {{L"Left Leg", ahead, left}, {L"Right Leg", ahead, right}};
}

} // namespace asphaltviewtest

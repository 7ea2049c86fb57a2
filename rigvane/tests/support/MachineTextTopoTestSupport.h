// What the tests of the machine's view texts and topographic survey share: an implement that is
// a real blade (not the null implement) with scripted edges, elevation difference, design-surface
// lines and navigation target, a position sensor whose precision and survey answers a test sets,
// and a machine that opens the text and topo members.
#pragma once

#include "rigvane/tests/support/MachineGuidanceTestSupport.h"
#include "tessam/GeoNavIterator.h"

#include <vector>

namespace rigvanetest {

// A blade with the three edge points of the guidance implement, an identifier of its own and a
// scripted last elevation difference, single-edge answer, edge-to-surface lines and navigation
// target (none by default).
class TextTopoImplement : public GuidanceImplement {
public:
  TextTopoImplement(CXMLMachineFile& file, double width) : GuidanceImplement(file, width) {}
  CString Identifier() const override { return L"Test Blade"; }
  double GetLastCalcDz() override { return lastDz; }
  bool SingleEdge() override { return singleEdge; }
  CGeoLine& GetSurfaceIntersectAtLeftEdge() override { return leftLine; }
  CGeoLine& GetSurfaceIntersectAtMidEdge() override { return midLine; }
  CGeoLine& GetSurfaceIntersectAtRightEdge() override { return rightLine; }
  CGeoNavIterator* NavigationIterator() override { return navigation; }
  // A point of interest of the blade's own besides the edges, in the blade frame.
  void AddPoint(const CString& name, CGeoPoint point) { AddPOI(name, point, true); }

  double lastDz = GEO_UNSET;
  bool singleEdge = false;
  CGeoLine leftLine, midLine, rightLine;
  CGeoNavIterator* navigation = nullptr;
};

// The scripted position sensor with precision and automatic-survey answers.
class TextTopoPositionSensor : public ScriptedPositionSensor {
public:
  bool HorzPrecisionWithinTolerance() override { return horizontalOk; }
  bool VertPrecisionWithinTolerance() override { return verticalOk; }
  bool AllowAutoTopo() override { return allowAutoTopo; }
  bool AutoTopoDisabled() override { return autoTopoDisabled; }
  bool horizontalOk = true;
  bool verticalOk = true;
  bool allowAutoTopo = false;
  bool autoTopoDisabled = false;
};

// The guidance machine with the text and topo members opened and the answers those read set by
// the test.
class TextTopoMachine : public GuidanceMachine {
public:
  TextTopoMachine(const CString& name, CXMLMachineFile& file) : GuidanceMachine(name, file) {}
  ~TextTopoMachine() override { m_positionSensors.clear(); }

  void SetFlags(int source, DWORD flags) { m_contextMenuFlags[source] = flags; }
  void SetBodyCrossTrack(double offset) { m_bodyCrossTrack = offset; }
  void SetFrontCrossTrack(double offset) { m_frontCrossTrack = offset; }
  void SetStation(double station) { m_station = station; }
  void SetSensorInput(const CString& input) { m_sensorInput = input; }
  void SetText(MachineTextSlot slot, const CString& text) { m_machineTexts[slot] = text; }
  CString Text(MachineTextSlot slot) { return MachineTextCopy(slot); }
  void Add2DSensor(C2DElevationSensor* sensor) { m_2DElevationSensors.push_back(sensor); }
  // The position sensors the survey asks; the primary one first.
  void SetSensors(std::vector<CPositionSensor*> sensors)
  {
    m_positionSensors = std::move(sensors);
    if (!m_positionSensors.empty())
      SetPrimary(m_positionSensors.front());
  }
  CGeo7PTrans& BodyFrame() { return m_bodyTrans; }

  bool UsesSoftwand() override { return softwand; }
  bool SinglePointImplement() override { return singlePoint; }
  bool ThicknessOnLeft() override { return thicknessLeft; }
  bool ThicknessOnRight() override { return thicknessRight; }
  double LeftCutFill() override { return leftCutFill; }
  double RightCutFill() override { return rightCutFill; }
  bool Slope2DOnRight() override { return slope2DRight; }
  // The machine's points of interest and, after them, the extra ones the test lists.
  void GetPOINames(std::vector<PointOfInterestName>& list) override
  {
    GuidanceMachine::GetPOINames(list);
    list.insert(list.end(), extraPOIs.begin(), extraPOIs.end());
  }
  using GuidanceMachine::GetPOINames;

  bool softwand = false;
  bool singlePoint = false;
  bool thicknessLeft = false, thicknessRight = false;
  bool slope2DRight = false;
  double leftCutFill = GEO_UNSET, rightCutFill = GEO_UNSET;
  std::vector<PointOfInterestName> extraPOIs;
};

} // namespace rigvanetest

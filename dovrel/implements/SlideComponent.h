// SlideComponent: a link of a trencher's component chain, a slide on the machine body along
// which the boom pivot moves, with the main antenna mounted on it. The trencher model puts it
// between the body and the boom when the machine file's "BoomPivotFloats" is set. It turns the
// main antenna's position into the boom pivot's position on the component it is mounted on and
// passes every other request on to that component.
#pragma once

#include "dovrel/implement/ImplementComponent.h"

struct XMLTrencher;

class SlideComponent : public ImplementComponent {
public:
  SlideComponent(XMLTrencher& record, ImplementComponent* attachTo);
  ~SlideComponent() override;

  // A new slide on `attachTo`; the caller owns it.
  static ImplementComponent* CreateInstance(XMLTrencher& record, ImplementComponent* attachTo);
  static CString StaticIdentifier() { return L"SlideComponent"; }
  CString Identifier() override;
  // The slide angle and antenna offsets from the first "Trencher" record when there is one;
  // then the attached component reads the file and its "BOOM_PIVOT" goes to (0, "OffsetRight",
  // 0) in its own frame.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // "MAIN_ANTENNA": the boom pivot on the attached component from the antenna's position; any
  // other point: the attached component's pose.
  void PropogatePose(CGeoPoint& position, double heading, const CString& name) override;
  // These answer as the attached component does: false (null) with nothing attached.
  bool GetPOI(CGeoPoint& point, const CString& name, POI_Frame frame) override;
  bool SetPositionSensor(CPositionSensor* sensor) override;
  OrientationSensor* GetBodyOrientation() override;
  bool GetCrossSlope(double& slope) override;
  bool GetMainSlope(double& slope) override;

  ImplementComponent* AttachedTo() const { return m_attachedTo; }
  double SlideAngle() const { return m_slideAngle; }
  double MainOffsetAhead() const { return m_offsetAhead; }
  double MainOffsetRight() const { return m_offsetRight; }
  double MainOffsetAbove() const { return m_offsetAbove; }

private:
  void CopyOffsets(const XMLTrencher& record);

  double m_slideAngle = 0.0;
  ImplementComponent* m_attachedTo;
  double m_offsetAhead = 0.0;
  double m_offsetRight = 0.0;
  double m_offsetAbove = 0.0;
};

// The rigid parts of an articulated implement (a machine body that carries a boom that carries
// a cutting tool: trenchers, surface miners). Each ImplementComponent has its own frame (northing
// forward, easting right, elevation up), a transformation that places it on the grid and named
// points. A chain is posed from one position sensor: PropogatePose places the part that carries
// the sensor and then each part attached to it, each from the slopes of its own orientation
// source. Components hold no lock: they are posed and read on the machine's event thread.
#pragma once

#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/PointsOfInterest.h"
#include "morvath/Geo7PTrans.h"
#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

class CPositionSensor;
class CXMLMachineFile;
struct XMLTrencher;

// The five names of the component points, in this order.
class POI_Names {
public:
  const CString BodyPivot{L"BODY_PIVOT"};
  const CString BoomPivot{L"BOOM_PIVOT"};
  const CString MainAntenna{L"MAIN_ANTENNA"};
  const CString AuxAntenna{L"AUX_ANTENNA"};
  const CString ImplementAttachPoint{L"IMPLEMENT_ATTACH_POINT"};

private:
  friend const POI_Names& POIs();
  POI_Names() = default;
};

// The one shared set of names, made on first use (thread-safe) and destroyed at exit.
const POI_Names& POIs();

class ImplementComponent {
public:
  enum POI_Frame : int {
    FRAME_OWN = 0,
    FRAME_GRID = 1,
    FRAME_ATTACHED = 2,
  };

  ImplementComponent();
  virtual ~ImplementComponent();
  ImplementComponent(const ImplementComponent&) = delete;
  ImplementComponent& operator=(const ImplementComponent&) = delete;

  virtual CString Identifier() = 0;
  virtual void UpdateParametersFromXML(CXMLMachineFile& file);
  virtual void BuildXML(CXMLMachineFile& file);
  // Poses the chain from the grid position of the point `name` and the machine heading.
  virtual void PropogatePose(CGeoPoint& position, double heading, const CString& name) = 0;
  // Rotations (-own main slope, cross, heading), shift to `point`.
  virtual void UpdateTrans(CGeoPoint& point, double cross, double heading);
  virtual bool GetPOI(CGeoPoint& point, const CString& name, POI_Frame frame);
  virtual bool SetPositionSensor(CPositionSensor* sensor);
  virtual bool SetBoomOrientationSensor(OrientationSensor* sensor);
  virtual bool SetBodyOrientationSensor(OrientationSensor* sensor);
  virtual bool OrientationSensorOnline();
  virtual OrientationSensor* GetBodyOrientation();
  virtual OrientationSensor* GetBoomOrientation();
  virtual bool GetCrossSlope(double& slope) = 0;
  virtual bool GetMainSlope(double& slope) = 0;
  virtual double Length();
  virtual void SetVector(const geo_vector& vector);
  virtual double PlanLength();

  // Stores the point in the component's own frame on `trans` (the own transformation when null).
  bool SetPOI(const CString& name, CGeoPoint& point, CGeo7PTrans* trans = nullptr);
  bool GetPOI_nee(geo_nee& out, const CString& name, POI_Frame frame);
  CGeo7PTrans& Trans() { return m_trans; }
  const geo_vector& Vector() const { return m_vector; }

protected:
  // The transformation that puts the point `name` (own frame) at `position` and the origin
  // where that leads back to; false when the point is not registered.
  bool PlaceFrom(CGeoPoint& position, double heading, const CString& name, double main, double cross,
                 CGeoPoint& origin);

  CGeo7PTrans m_trans;
  geo_vector m_vector{0.0, 0.0, 0.0};
  CPointsOfInterest m_points;
};

// The machine body, root of a chain: carries the position sensor and the body's orientation.
class BodyComponent : public ImplementComponent {
public:
  BodyComponent(XMLTrencher& record, CPositionSensor* sensor, OrientationSensor* orientation);

  static CString StaticIdentifier() { return L"BodyComponent"; }
  CString Identifier() override { return StaticIdentifier(); }
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  void PropogatePose(CGeoPoint& position, double heading, const CString& name) override;
  bool SetPositionSensor(CPositionSensor* sensor) override;
  // Deletes the source it replaces.
  bool SetBodyOrientationSensor(OrientationSensor* sensor) override;
  OrientationSensor* GetBodyOrientation() override { return m_orientation; }
  bool GetCrossSlope(double& slope) override;
  bool GetMainSlope(double& slope) override;

private:
  bool Slopes(double& main, double& cross);

  CPositionSensor* m_sensor;
  OrientationSensor* m_orientation;
};

// A rigid boom pivoted on the component it is attached to; it extends backwards from the pivot.
class Boom : public ImplementComponent {
public:
  Boom(double length, ImplementComponent* attachedTo);
  ~Boom() override;

  // A body on the sensor and a boom of "BoomLength" on it, returned as the boom; null without a
  // position sensor.
  static ImplementComponent* CreateInstance(XMLTrencher& record, CPositionSensor* sensor,
                                            OrientationSensor* orientation);
  static ImplementComponent* CreateInstance(XMLTrencher& record, ImplementComponent* attachedTo);

  static CString StaticIdentifier() { return L"Boom"; }
  CString Identifier() override { return StaticIdentifier(); }
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  void PropogatePose(CGeoPoint& position, double heading, const CString& name) override;
  bool GetPOI(CGeoPoint& point, const CString& name, POI_Frame frame) override;
  bool SetPositionSensor(CPositionSensor* sensor) override;
  // Deletes the source it replaces.
  bool SetBoomOrientationSensor(OrientationSensor* sensor) override;
  bool SetBodyOrientationSensor(OrientationSensor* sensor) override;
  bool OrientationSensorOnline() override;
  OrientationSensor* GetBodyOrientation() override;
  OrientationSensor* GetBoomOrientation() override { return m_orientation; }
  bool GetCrossSlope(double& slope) override;
  bool GetMainSlope(double& slope) override;
  virtual void SetLength(double length);

  ImplementComponent* AttachedTo() const { return m_attachedTo; }

private:
  bool Slope(bool main, double& slope);

  OrientationSensor* m_orientation = nullptr;
  ImplementComponent* m_attachedTo;
};

// A boom whose pitch is estimated from a GNSS antenna on it.
class FloatingComponent : public ImplementComponent {
public:
  FloatingComponent(XMLTrencher& record, CPositionSensor* sensor, ImplementComponent* attachedTo);

  static ImplementComponent* CreateInstance(XMLTrencher& record, CPositionSensor* sensor,
                                            ImplementComponent* attachedTo);

  static CString StaticIdentifier() { return L"FloatingComponent"; }
  CString Identifier() override { return StaticIdentifier(); }
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  void PropogatePose(CGeoPoint& position, double heading, const CString& name) override;
  bool GetPOI(CGeoPoint& point, const CString& name, POI_Frame frame) override;
  bool SetPositionSensor(CPositionSensor* sensor) override;
  bool SetBodyOrientationSensor(OrientationSensor* sensor) override;
  OrientationSensor* GetBodyOrientation() override;
  OrientationSensor* GetBoomOrientation() override { return &m_estimator; }
  bool GetCrossSlope(double& slope) override;
  bool GetMainSlope(double& slope) override;

  OrientationEstimator& Estimator() { return m_estimator; }

private:
  void ReadGeometry(XMLTrencher& record);

  OrientationEstimator m_estimator;
  ImplementComponent* m_attachedTo;
};

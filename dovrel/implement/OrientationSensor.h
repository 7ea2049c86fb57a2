// Orientation sources: what gives the main slope (pitch) and cross slope (roll) of a machine part
// to the implement components. OrientationSensor is the base: it mirrors every value it hands
// out into two slope sensors of its own, so that slope buttons and dialogs can show it, and it
// can be switched into simulation. SimulatedOrientation always answers with the caller's value;
// OrientationEstimator estimates a boom's pitch from the height of a GNSS antenna on it;
// InclinometerOrientation and CraneOrientation are sources that deliver nothing.
#pragma once

#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "zentha/GeoTypes.h"

class CPositionSensor;
class CSlopeSensor;
class CraneSource;
struct XMLTrencher;

class OrientationSensor {
public:
  OrientationSensor();
  virtual ~OrientationSensor();
  OrientationSensor(const OrientationSensor&) = delete;
  OrientationSensor& operator=(const OrientationSensor&) = delete;

  virtual void BuildXML(XMLInclinometer& record);
  virtual void SetupFromXML(XMLInclinometer& record);
  virtual void SetChangeEvent(void* event);
  virtual bool Online();
  // True: the slopes are relative to the carrying component, not to the horizon.
  virtual bool AnglesAreRelative();
  virtual unsigned char GetNodeID();
  virtual void SetOnline(bool online);
  virtual bool NeedsBenchmark();
  virtual void SetBenchmark(double elevation);
  virtual void EnterSimulationMode(bool on);
  virtual void SetSimulatedMainSlope(double slope);
  virtual void SetSimulatedCrossSlope(double slope);

  // The simulated slope while simulating; otherwise the source's, handed with its validity to
  // the own slope sensor.
  bool GetMainSlope(double& slope);
  bool GetCrossSlope(double& slope);
  CSlopeSensor* GetCrossSlopeSensor() { return m_crossSensor; }
  CSlopeSensor* GetMainSlopeSensor() { return m_mainSensor; }
  bool SimulationActive() const { return m_simulation; }
  const XMLInclinometer& Configuration() const { return m_config; }

protected:
  virtual bool GetSensorMainSlope(double& slope) = 0;
  virtual bool GetSensorCrossSlope(double& slope) = 0;

  bool m_simulation = false;

private:
  CSlopeSensor* m_crossSensor;
  CSlopeSensor* m_mainSensor;
  XMLInclinometer m_config;
  double m_simulatedMain = 0.0;
  double m_simulatedCross = 0.0;
};

// Online from construction; its sensor slopes leave the caller's value standing.
class SimulatedOrientation : public OrientationSensor {
public:
  bool Online() override { return m_online; }
  void SetOnline(bool online) override { m_online = online; }

protected:
  bool GetSensorMainSlope(double& slope) override;
  bool GetSensorCrossSlope(double& slope) override;

private:
  bool m_online = true;
};

class OrientationEstimator : public OrientationSensor {
public:
  explicit OrientationEstimator(CPositionSensor* sensor);
  // Null without a position sensor; else an estimator on the record's arm and boom slope at zero.
  static OrientationSensor* CreateInstance(XMLTrencher& record, XMLInclinometer& inclinometer,
                                           CPositionSensor* sensor);

  // The arm from the pivot to the antenna (its sideways part is dropped) and the boom's slope at
  // its zero position; the estimator goes offline until a benchmark is set.
  void SetFixedGeometry(geo_vector arm, double boomSlopeAtZero);
  void SetPositionSensor(CPositionSensor* sensor) { m_sensor = sensor; }
  CPositionSensor* GetPositionSensor() const { return m_sensor; }
  void SetManualBenchmarkMode(bool manual) { m_manualBenchmark = manual; }

  bool Online() override { return m_online; }
  unsigned char GetNodeID() override { return 0; }
  void SetChangeEvent(void*) override {}
  bool NeedsBenchmark() override { return m_manualBenchmark; }
  // 2e-308 takes the estimator offline; any other value is the antenna's elevation at zero.
  void SetBenchmark(double elevation) override;
  // Never simulates.
  void EnterSimulationMode(bool on) override;

protected:
  bool GetSensorMainSlope(double& slope) override;
  bool GetSensorCrossSlope(double& slope) override;

private:
  CPositionSensor* m_sensor;
  bool m_online = false;
  bool m_manualBenchmark = false;
  double m_benchmark = 0.0;
  double m_boomSlopeAtZero = 0.0;
  double m_armLength = 0.0;
  double m_zeroAngle = 0.0;
  double m_sinZero = 0.0;
  double m_cosZero = 1.0;
  double m_maxRise = 0.0;
  double m_maxFall = 0.0;
};

// An inclinometer-backed source that delivers no values; its factory makes nothing.
class InclinometerOrientation : public OrientationSensor {
public:
  static OrientationSensor* CreateInstance(XMLInclinometer& record);

protected:
  bool GetSensorMainSlope(double& slope) override;
  bool GetSensorCrossSlope(double& slope) override;
};

// A source bound to a crane that is known only by name: offline, relative angles, no slopes.
class CraneOrientation : public OrientationSensor {
public:
  CraneOrientation(CraneSource* crane, bool flag);
  static OrientationSensor* CreateInstance(XMLInclinometer& record, CraneSource* crane, bool flag);

  void SetChangeEvent(void*) override {}
  bool Online() override { return false; }
  bool AnglesAreRelative() override { return true; }
  unsigned char GetNodeID() override { return 0; }
  CraneSource* Crane() const { return m_crane; }

protected:
  bool GetSensorMainSlope(double& slope) override;
  bool GetSensorCrossSlope(double& slope) override;

private:
  CraneSource* m_crane;
  bool m_flag;
};

// Both slopes from the source when it delivers both; otherwise the missing ones from the design
// surface below the position sensor along `bearing`. False without a source's answer and without
// a position.
bool GetOrientationOrSurfaceSlopes(OrientationSensor* orientation, CPositionSensor* sensor, double bearing,
                                   double& main, double& cross);

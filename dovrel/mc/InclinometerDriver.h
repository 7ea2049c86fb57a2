// Inclinometer drivers: thin adaptors bound to one component of the control box's runtime that
// know how that kind of component exposes an inclinometer's settings. A driver answers the node
// id, whether the component is online and which slope kinds it measures, and reads and writes
// filter level, orientation, weight and offsets as named properties of the right component.
// Setters change only the component's pending properties; the caller saves them.
//
// A driver holds no lock of its own: its owner serialises the calls on it. Every answer is read
// from the components at the time of the call.
#pragma once

#include "dovrel/vendrak/AttitudeSensor.h"

#include <memory>
#include <string>

namespace McLib {
class Component;
}

namespace mc {

class DeploymentManager;

class InclinometerDriver {
public:
  using SlopeType = vendrak::CAttitudeSensor::SlopeType;
  using HeadingType = vendrak::CAttitudeSensor::HeadingType;

  InclinometerDriver(McLib::Component* component, std::string type, std::string connection);
  virtual ~InclinometerDriver() = default;

  // The component's "connection/node_id", 0 without one.
  virtual int GetNodeID() const;
  // The component says "online" and runs.
  virtual bool IsOnline() const;
  virtual SlopeType GetPitchType() const = 0;
  virtual SlopeType GetRollType() const = 0;
  virtual HeadingType GetHeadingType() const { return 0; }
  // Whether the value went into the component's pending properties; the base takes nothing.
  virtual bool SetFilterLevel(float level);
  virtual bool SetOrientation(unsigned char orientation);
  virtual bool SetWeight(unsigned int weight);
  virtual bool SetPitchOffset(float offset);
  virtual bool SetRollOffset(float offset);
  virtual bool SetHeadingOffset(float offset);
  // `ok`: whether the value was read from the component; the base reads nothing (0).
  virtual float GetFilterLevel(bool& ok) const;
  virtual unsigned char GetOrientation(bool& ok) const;
  virtual unsigned short GetWeight(bool& ok) const;
  virtual float GetPitchOffset(bool& ok) const;
  virtual float GetRollOffset(bool& ok) const;
  virtual float GetHeadingOffset(bool& ok) const;

  // The component's type and connection when the driver was made.
  const std::string& GetType() const { return m_type; }
  const std::string& GetConnection() const { return m_connection; }

protected:
  McLib::Component* Component() const { return m_component; }

  McLib::Component* m_component;
  std::string m_type;
  std::string m_connection;
};

// Property reads of values the box sent, which may be of any kind. A property that is missing,
// or that does not convert to T (a text where a number belongs, a number out of range), is not
// there: the fallback, or std::out_of_range "Property not found <path>".
template <class T> T PropertyOr(const McLib::Component& component, const std::string& path, const T& fallback);
template <class T> T PropertyOrThrow(const McLib::Component& component, const std::string& path);

// The online rules, on any component.
bool ComponentReportsOnline(const McLib::Component& component);
// The status "state" is "Running" and the component runs.
bool ComponentStateRunning(const McLib::Component& component);

struct InlinometerDriverFactory {
  // The driver for the component of that name, chosen by its connection and type; the caller
  // owns it. A component the runtime does not hold gets the unknown driver.
  static InclinometerDriver* CreateInclinometerDriver(DeploymentManager* manager, const std::string& name);
};

// Replaces `driver` by a new one when the component's type or connection no longer is the
// driver's; the caller serialises the calls on the driver.
void RenewInclinometerDriver(std::unique_ptr<InclinometerDriver>& driver, DeploymentManager& manager,
                             const std::string& name);

// Drivers given the component directly (chosen on a CANopen or Bluetooth connection).
class UnknownInlinometerDriver : public InclinometerDriver {
public:
  using InclinometerDriver::InclinometerDriver;
  UnknownInlinometerDriver(DeploymentManager* manager, const std::string& name);
  bool IsOnline() const override { return false; }
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeNone; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeNone; }
};

// Filter level (an integer), orientation, weight and the pitch and roll offsets as the
// component's own properties; a missing one throws std::out_of_range to the caller.
class Acs80InlinometerDriver : public InclinometerDriver {
public:
  using InclinometerDriver::InclinometerDriver;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
  bool SetFilterLevel(float level) override;
  bool SetOrientation(unsigned char orientation) override;
  bool SetWeight(unsigned int weight) override;
  bool SetPitchOffset(float offset) override;
  bool SetRollOffset(float offset) override;
  float GetFilterLevel(bool& ok) const override;
  unsigned char GetOrientation(bool& ok) const override;
  unsigned short GetWeight(bool& ok) const override;
  float GetPitchOffset(bool& ok) const override;
  float GetRollOffset(bool& ok) const override;

protected:
  // The property view: prefix + name.
  std::string Property(const char* name) const { return m_prefix + name; }
  std::string m_prefix;
};

// One axis: no roll offset.
class Acs360InlinometerDriver : public Acs80InlinometerDriver {
public:
  using Acs80InlinometerDriver::Acs80InlinometerDriver;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeNone; }
  bool SetRollOffset(float offset) override { return InclinometerDriver::SetRollOffset(offset); }
  float GetRollOffset(bool& ok) const override { return InclinometerDriver::GetRollOffset(ok); }
};

class BleTiltInlinometerDriver : public InclinometerDriver {
public:
  using InclinometerDriver::InclinometerDriver;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  // One when "axisMode" is 1, else none.
  SlopeType GetRollType() const override;
  bool SetFilterLevel(float level) override;
  bool SetPitchOffset(float offset) override;
  bool SetRollOffset(float offset) override;
  float GetFilterLevel(bool& ok) const override;
  float GetPitchOffset(bool& ok) const override;
  float GetRollOffset(bool& ok) const override;

private:
  std::string Property(const char* name) const { return m_prefix + name; }
  std::string m_prefix;
};

// The orientation only, 0 when missing.
class Epson550Driver : public InclinometerDriver {
public:
  using InclinometerDriver::InclinometerDriver;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
  bool SetOrientation(unsigned char orientation) override;
  unsigned char GetOrientation(bool& ok) const override;
};

// The orientation as a label ("orientation/value") of the orientation label table.
class YorvaskDriver : public InclinometerDriver {
public:
  using InclinometerDriver::InclinometerDriver;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
  // False, nothing changed, for a code without a label.
  bool SetOrientation(unsigned char orientation) override;
  // 255 with ok false for a label the table lacks.
  unsigned char GetOrientation(bool& ok) const override;
};

// Drivers chosen by component type, given the manager and the component name.
class ManagedInlinometerDriver : public InclinometerDriver {
public:
  ManagedInlinometerDriver(DeploymentManager* manager, const std::string& name);

protected:
  // The shared handle of the named component, kept for the driver's life.
  std::shared_ptr<McLib::Component> m_own;
};

class BucketSimulatorDriver : public ManagedInlinometerDriver {
public:
  static const std::string TYPE;
  using ManagedInlinometerDriver::ManagedInlinometerDriver;
  bool IsOnline() const override { return true; }
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
};

class ProxySensorInlinometerDriver : public ManagedInlinometerDriver {
public:
  static const std::string TYPE;
  using ManagedInlinometerDriver::ManagedInlinometerDriver;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
};

class TrimbleAS400InlinometerDriver : public ManagedInlinometerDriver {
public:
  static const std::string TYPE;
  using ManagedInlinometerDriver::ManagedInlinometerDriver;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeNone; }
  bool SetOrientation(unsigned char orientation) override;
  bool SetPitchOffset(float offset) override;
  unsigned char GetOrientation(bool& ok) const override;
  float GetPitchOffset(bool& ok) const override;
};

class TrimbleRS400InlinometerDriver : public ManagedInlinometerDriver {
public:
  static const std::string TYPE;
  using ManagedInlinometerDriver::ManagedInlinometerDriver;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeNone; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeNone; }
  HeadingType GetHeadingType() const override { return 5; }
  bool SetHeadingOffset(float offset) override;
  float GetHeadingOffset(bool& ok) const override;
};

// An attitude filter on an IMU: node id 250, online by the attitude component's state, the
// orientation on the IMU component; the pitch offset is accepted and dropped.
class EkfEpsonInlinometerDriver : public ManagedInlinometerDriver {
public:
  static const std::string TYPE;
  EkfEpsonInlinometerDriver(DeploymentManager* manager, const std::string& name);
  int GetNodeID() const override { return 250; }
  bool IsOnline() const override;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
  bool SetOrientation(unsigned char orientation) override;
  unsigned char GetOrientation(bool& ok) const override;
  bool SetPitchOffset(float) override { return true; }

  const std::string& AttitudeName() const { return m_attitudeName; }
  const std::string& ImuName() const { return m_imuName; }

protected:
  EkfEpsonInlinometerDriver(DeploymentManager* manager, const std::string& name, const char* attitudeSuffix);

  std::string m_attitudeName;
  std::string m_imuName;
  std::shared_ptr<McLib::Component> m_attitude;
  std::shared_ptr<McLib::Component> m_imu;
};

// The snow groomer's variant: its attitude filter is "<prefix>_attitude_ekf".
class EkfEpsonSnowGroomerInlinometerDriver : public EkfEpsonInlinometerDriver {
public:
  static const std::string TYPE;
  EkfEpsonSnowGroomerInlinometerDriver(DeploymentManager* manager, const std::string& name);
};

// Pitch and roll offsets on "<name>_imu_offset"; online by its own state.
class EkfEpsonLPSExcavatorInlinometerDriver : public ManagedInlinometerDriver {
public:
  static const std::string TYPE;
  static const char* GetDriverType() { return TYPE.c_str(); }
  EkfEpsonLPSExcavatorInlinometerDriver(DeploymentManager* manager, const std::string& name);
  bool IsOnline() const override;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
  bool SetPitchOffset(float offset) override;
  bool SetRollOffset(float offset) override;
  float GetPitchOffset(bool& ok) const override;
  float GetRollOffset(bool& ok) const override;

protected:
  std::shared_ptr<McLib::Component> m_offset;
};

// As the LPS excavator's, with the orientation label number on "<name>_imu".
class EkfMagneticHrsInlinometerDriver : public EkfEpsonLPSExcavatorInlinometerDriver {
public:
  static const std::string TYPE;
  static const char* GetDriverType() { return TYPE.c_str(); }
  EkfMagneticHrsInlinometerDriver(DeploymentManager* manager, const std::string& name);
  bool SetOrientation(unsigned char orientation) override;
  unsigned char GetOrientation(bool& ok) const override;

private:
  std::shared_ptr<McLib::Component> m_imu;
};

// An attitude filter whose orientation sits on the component "bucketEbrisk".
class EkfInlinometerDriver : public ManagedInlinometerDriver {
public:
  static const std::string TYPE;
  EkfInlinometerDriver(DeploymentManager* manager, const std::string& name);
  bool IsOnline() const override;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
  bool SetOrientation(unsigned char orientation) override;
  unsigned char GetOrientation(bool& ok) const override;

private:
  DeploymentManager* m_manager;
};

// An attitude filter with no settings of its own.
class AttitudeEkfInlinometerDriver : public ManagedInlinometerDriver {
public:
  static const std::string TYPE;
  static const char* GetDriverType() { return TYPE.c_str(); }
  using ManagedInlinometerDriver::ManagedInlinometerDriver;
  bool IsOnline() const override;
  SlopeType GetPitchType() const override { return vendrak::CAttitudeSensor::SlopeOne; }
  SlopeType GetRollType() const override { return vendrak::CAttitudeSensor::SlopeTwo; }
};

} // namespace mc

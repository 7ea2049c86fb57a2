// The inclinometer and IMU kinds of the control box offered as choices and deployed as runtime
// components: for each kind an enumerator that lists it as one choice and recognises a record
// of its kind (by FactoryType, exactly), and a factory that writes the choice into a record and
// adds the kind's components, properties, peers and data connections to a deployment.
#pragma once

#include "dovrel/mc/InclinometerEnumerator.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

#include <map>
#include <string>

namespace mc {

// The orientation labels of the label-driven IMUs and their orientation numbers.
const std::map<std::string, int>& OrientationLabels();
// The label of an orientation number; empty when none has it.
std::string OrientationLabel(int orientation);

// What the six factories share: a copy of the record they were made from and the common part
// of WriteConfig.
class ImuFactory : public InclinometerFactory {
public:
  explicit ImuFactory(const XMLInclinometer& record) : m_record(record) {}
  const XMLInclinometer& Record() const { return m_record; }

protected:
  // Name, NodeID, an empty Config and FactoryType := typeString.
  void WriteCommon(const std::string& name, XMLInclinometer& record, const wchar_t* typeString) const;
  // The common part, then Type := typeString and Orientation := 0.
  void WriteTyped(const std::string& name, XMLInclinometer& record, const wchar_t* typeString) const;

  XMLInclinometer m_record;
};

// An enumerator of one kind: one choice made from a default record; the factory of a record
// whose FactoryType is the kind's type string.
template <class Factory> class ImuEnumeratorT : public InclinometerEnumerator {
public:
  using InclinometerEnumerator::AvailableInclinometers;
  InclinometerFactoryList AvailableInclinometers() override;
  InclinometerFactoryPtr FactoryFromConfig(const XMLInclinometer& record) override;
};

class EbriskInclinometerFactory : public ImuFactory {
public:
  static constexpr const wchar_t* TYPE = L"Ebrisk-ATTITUDE_EKF";
  using ImuFactory::ImuFactory;
  int GetNodeID() const override { return 300; }
  std::string GetDisplayName() const override { return "Ebrisk"; }
  void WriteConfig(const std::string& name, XMLInclinometer& record) override;
  void AddToDeployment(const std::string& name, DeploymentSpecification& specification) override;
};

class BucketSimulatorFactory : public ImuFactory {
public:
  static constexpr const wchar_t* TYPE = L"BUCKET-SIMULATOR";
  using ImuFactory::ImuFactory;
  int GetNodeID() const override { return 301; }
  std::string GetDisplayName() const override { return "BucketSimulator"; }
  void WriteConfig(const std::string& name, XMLInclinometer& record) override;
  void AddToDeployment(const std::string& name, DeploymentSpecification& specification) override;
};

class EpsonInclinometerEkfFactory : public ImuFactory {
public:
  static constexpr const wchar_t* TYPE = L"EPSON-EKF";
  using ImuFactory::ImuFactory;
  int GetNodeID() const override { return 101; }
  std::string GetDisplayName() const override { return "EPSON-EKF"; }
  void WriteConfig(const std::string& name, XMLInclinometer& record) override;
  void AddToDeployment(const std::string& name, DeploymentSpecification& specification) override;
};

class EpsonInclinometerEkfLPSExcavatorFactory : public ImuFactory {
public:
  static constexpr const wchar_t* TYPE = L"LPS-EPSON-EKF";
  using ImuFactory::ImuFactory;
  int GetNodeID() const override { return 302; }
  std::string GetDisplayName() const override { return "EPSON-EKF"; }
  void WriteConfig(const std::string& name, XMLInclinometer& record) override;
  // Only the IMU's orientation: the excavator's own deployment brings the components.
  void AddToDeployment(const std::string& name, DeploymentSpecification& specification) override;
};

class PomveraImuFactory : public ImuFactory {
public:
  static constexpr const wchar_t* TYPE = L"Pomvera-IMU";
  using ImuFactory::ImuFactory;
  int GetNodeID() const override { return 303; }
  std::string GetDisplayName() const override { return "Pomvera-IMU"; }
  void WriteConfig(const std::string& name, XMLInclinometer& record) override;
  // Nothing: the integrated receiver's deployment carries the IMU.
  void AddToDeployment(const std::string& name, DeploymentSpecification& specification) override;
};

class YorvaskImuFactory : public ImuFactory {
public:
  static constexpr const wchar_t* TYPE = L"Yorvask-IMU";
  using ImuFactory::ImuFactory;
  int GetNodeID() const override { return 310; }
  std::string GetDisplayName() const override { return "Yorvask-IMU"; }
  void WriteConfig(const std::string& name, XMLInclinometer& record) override;
  void AddToDeployment(const std::string& name, DeploymentSpecification& specification) override;
};

class EbriskInclinometer : public ImuEnumeratorT<EbriskInclinometerFactory> {};
class BucketSimulator : public ImuEnumeratorT<BucketSimulatorFactory> {};
class EpsonEkfInclinometer : public ImuEnumeratorT<EpsonInclinometerEkfFactory> {};
class EpsonEkfLPSExcavatorInclinometer : public ImuEnumeratorT<EpsonInclinometerEkfLPSExcavatorFactory> {};
class PomveraImu : public ImuEnumeratorT<PomveraImuFactory> {};
class YorvaskImu : public ImuEnumeratorT<YorvaskImuFactory> {};

extern template class ImuEnumeratorT<EbriskInclinometerFactory>;
extern template class ImuEnumeratorT<BucketSimulatorFactory>;
extern template class ImuEnumeratorT<EpsonInclinometerEkfFactory>;
extern template class ImuEnumeratorT<EpsonInclinometerEkfLPSExcavatorFactory>;
extern template class ImuEnumeratorT<PomveraImuFactory>;
extern template class ImuEnumeratorT<YorvaskImuFactory>;

} // namespace mc

// Inclinometer discovery and choice. A machine's setup keeps one inclinometer record per mount
// place; which inclinometer fills it is chosen from the candidates its sources find now. A factory
// (InclinometerFactory) stands for one candidate: node id, display name, writing itself into a
// record and adding its components to a control-box deployment. An enumerator lists the
// candidates of one source and rebuilds the factory of a record a factory of that source wrote.
// The combined enumerator chains sources; the unconfigured one offers "no inclinometer" ("?").
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

struct XMLInclinometer;

namespace mc {

class DeploymentSpecification;

class InclinometerFactory {
public:
  virtual ~InclinometerFactory() = default;
  // Compared with a record's NodeID.
  virtual int GetNodeID() const = 0;
  virtual std::string GetDisplayName() const = 0;
  virtual void WriteConfig(const std::string& name, XMLInclinometer& record) = 0;
  virtual void AddToDeployment(const std::string& name, DeploymentSpecification& specification) = 0;
};

using InclinometerFactoryPtr = boost::shared_ptr<InclinometerFactory>;

struct InclinometerFactoryList {
  bool Contains(unsigned int nodeId) const;
  // The first listed factory of that node id, null when none.
  InclinometerFactoryPtr GetFactory(unsigned int nodeId) const;

  std::vector<InclinometerFactoryPtr> items;
};

class InclinometerEnumerator {
public:
  virtual ~InclinometerEnumerator() = default;
  virtual InclinometerFactoryList AvailableInclinometers() = 0;
  // Null when this source does not recognise the record.
  virtual InclinometerFactoryPtr FactoryFromConfig(const XMLInclinometer& record) = 0;

  // The candidates plus the factory of each configured record whose node id is not among them,
  // once per node id, so a configured inclinometer that is not found now stays selectable.
  InclinometerFactoryList AvailableInclinometers(const XMLInclinometer& record);
  InclinometerFactoryList AvailableInclinometers(const std::vector<XMLInclinometer>& records);
  // The record's factory adds its components under the record's Name; false (nothing added)
  // without a factory or with an empty Name.
  bool AddToDeployment(const XMLInclinometer& record, DeploymentSpecification& specification);
  void DisableInclinometer(const std::string& name);
};

class CombinedInclinometerEnumerator : public InclinometerEnumerator {
public:
  CombinedInclinometerEnumerator() = default;
  explicit CombinedInclinometerEnumerator(InclinometerEnumerator* first);
  CombinedInclinometerEnumerator(InclinometerEnumerator* first, InclinometerEnumerator* second);
  ~CombinedInclinometerEnumerator() override;
  CombinedInclinometerEnumerator(const CombinedInclinometerEnumerator&) = delete;
  CombinedInclinometerEnumerator& operator=(const CombinedInclinometerEnumerator&) = delete;

  // Takes ownership.
  void AddEnumerator(InclinometerEnumerator* enumerator);

  using InclinometerEnumerator::AvailableInclinometers;
  // Every source's candidates in the order the sources were added; nothing merged.
  InclinometerFactoryList AvailableInclinometers() override;
  // The first source's factory that recognises the record.
  InclinometerFactoryPtr FactoryFromConfig(const XMLInclinometer& record) override;

private:
  std::vector<InclinometerEnumerator*> m_enumerators;
};

class UnconfiguredInclinometer : public InclinometerEnumerator {
public:
  using InclinometerEnumerator::AvailableInclinometers;
  InclinometerFactoryList AvailableInclinometers() override;
  // Recognises the records of no source (empty FactoryType).
  InclinometerFactoryPtr FactoryFromConfig(const XMLInclinometer& record) override;
};

class UnconfiguredInclinometerFactory : public InclinometerFactory {
public:
  int GetNodeID() const override { return 0; }
  std::string GetDisplayName() const override { return "?"; }
  // Node id 0, no type, no source, no Config; Name and the settings stay.
  void WriteConfig(const std::string& name, XMLInclinometer& record) override;
  void AddToDeployment(const std::string& name, DeploymentSpecification& specification) override;
};

} // namespace mc

// The options an attached tractor reports through the control box's runtime: the component
// "jd_options" answers the operation "GetMachineOptions" with the query's status, the machine
// type (form), the control type and the model. The controller-box options dialog polls it from a
// worker thread; one object serves one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace McLib {
class Component;
}

namespace UniversalOAF {
using Status = std::int32_t;
using MachineType = std::int32_t;
using ControlType = std::int32_t;
} // namespace UniversalOAF

namespace mc {

class DeploymentManager;

class CJdOptions {
public:
  // `manager` null: the process's deployment manager.
  explicit CJdOptions(DeploymentManager* manager = nullptr) : m_manager(manager) {}
  // Asks the given options component instead of the manager's; a null one gives no options.
  explicit CJdOptions(std::shared_ptr<McLib::Component> component)
      : m_manager(nullptr), m_component(std::move(component)), m_given(true)
  {
  }

  // True when the runtime answered with a complete set; otherwise false with the outputs at
  // their defaults (status 0, machine type 15, control type 65535).
  bool GetOptions(UniversalOAF::Status& status, UniversalOAF::MachineType& machineType,
                  UniversalOAF::ControlType& controlType);

  int Model() const { return m_model; }

protected:
  // "success" 1, "fail" 2, any other text 0.
  static UniversalOAF::Status StringToStatusEnum(const std::string& text);

private:
  DeploymentManager* m_manager;
  std::shared_ptr<McLib::Component> m_component;
  bool m_given = false; // the component was given: never looked up
  std::string m_status;
  std::int32_t m_form = 15;
  std::int32_t m_control = 0xFFFF;
  std::int32_t m_model = 0xFFFF;
};

} // namespace mc

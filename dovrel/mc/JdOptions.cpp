/*
 * Asks the runtime's options component for the tractor's machine data and passes on only the
 * values it knows. GetOptions finds the component on first use and keeps it, checks that the
 * answer is complete, and then maps status, form and control to the outputs, which hold their
 * defaults until every check has passed.
 */
#include "dovrel/mc/JdOptions.h"

#include "dovrel/mc/DeploymentManager.h"

#include "runtime_client/Component.h"

#include <json/value.h>

#include <cmath>
#include <limits>

namespace mc {

namespace {

// A JSON integer, or a real of integral value, within the 32-bit range.
bool UsableNumber(const Json::Value& value, std::int32_t& out)
{
  if (value.isInt()) {
    out = value.asInt();
    return true;
  }
  // JsonCpp also counts integers too large for isInt as doubles, so 3000000000 gets past this test
  // and fails the range check; 4.0 passes and 4.5 does not.
  if (!value.isDouble())
    return false;
  const double real = value.asDouble();
  if (!std::isfinite(real) || std::trunc(real) != real || real < std::numeric_limits<std::int32_t>::min() ||
      real > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(real);
  return true;
}

} // namespace

UniversalOAF::Status CJdOptions::StringToStatusEnum(const std::string& text)
{
  if (text == "success")
    return 1;
  if (text == "fail")
    return 2;
  return 0;
}

bool CJdOptions::GetOptions(UniversalOAF::Status& status, UniversalOAF::MachineType& machineType,
                            UniversalOAF::ControlType& controlType)
{
  status = 0;
  machineType = 15;
  controlType = 0xFFFF;
  if (!m_component) {
    if (m_given)
      return false;
    DeploymentManager& manager = m_manager ? *m_manager : DeploymentManager::Instance();
    if (manager.GetComponentInfo("jd_options").name.empty())
      return false;
    m_component = manager.GetComponent("jd_options");
  }
  Json::Value result;
  if (!m_component->CallOperationWithResult("GetMachineOptions", Json::Value(), result))
    return false;
  if (!result.isObject())
    return false;
  for (const char* member : {"jdStatus", "jdControl", "jdForm", "jdModel"})
    if (!result.isMember(member))
      return false;
  const Json::Value& statusText = result["jdStatus"];
  m_status = statusText.isString() ? statusText.asString() : std::string();
  // The status counts as read whatever its text, so three usable numbers bring the count to the 4
  // asked for below.
  int count = 1;
  if (UsableNumber(result["jdControl"], m_control))
    ++count;
  const Json::Value& form = result["jdForm"];
  if (form.isObject() && form.isMember("id") && UsableNumber(form["id"], m_form))
    ++count;
  if (UsableNumber(result["jdModel"], m_model))
    ++count;
  if (count != 4)
    return false;
  status = StringToStatusEnum(m_status);
  // Other forms leave 15 and the call still succeeds: form 5 with control 4 gives machine type 15
  // and control type 4.
  if (m_form == 2 || m_form == 3)
    machineType = m_form;
  if (m_control == 4 || m_control == 6)
    controlType = m_control;
  return true;
}

} // namespace mc

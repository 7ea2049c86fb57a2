#include "dovrel/mc/ImuFactories.h"

#include "platform/base/CodePage.h"
#include "runtime_client/DeploymentSpecification.h"

#include <boost/make_shared.hpp>
#include <json/value.h>

namespace mc {

const std::map<std::string, int>& OrientationLabels()
{
  static const std::map<std::string, int> labels = {
      {"label_up_x_axis_forward", 0},     {"label_up_x_axis_right", 3},        {"label_down_x_axis_forward", 4},
      {"label_down_x_axis_right", 7},     {"label_forward_x_axis_up", 8},      {"label_forward_x_axis_right", 11},
      {"label_backward_x_axis_up", 12},   {"label_backward_x_axis_right", 15}, {"label_left_x_axis_up", 16},
      {"label_left_x_axis_forward", 18},  {"label_right_x_axis_up", 20},       {"label_right_x_axis_forward", 22},
  };
  return labels;
}

std::string OrientationLabel(int orientation)
{
  for (const auto& [label, number] : OrientationLabels())
    if (number == orientation)
      return label;
  return std::string();
}

namespace {

// The part of a component name before its first "_" (all of it without one).
std::string ImuNamePrefix(const std::string& name)
{
  return name.substr(0, name.find('_'));
}

} // namespace

void ImuFactory::WriteCommon(const std::string& name, XMLInclinometer& record, const wchar_t* typeString) const
{
  record.Name = platform::FromUtf8(name);
  record.NodeID = static_cast<DWORD>(GetNodeID());
  record.Config.clear();
  record.FactoryType = typeString;
}

void ImuFactory::WriteTyped(const std::string& name, XMLInclinometer& record, const wchar_t* typeString) const
{
  WriteCommon(name, record, typeString);
  record.Type = typeString;
  record.Orientation = 0;
}

template <class Factory> InclinometerFactoryList ImuEnumeratorT<Factory>::AvailableInclinometers()
{
  InclinometerFactoryList list;
  list.items.push_back(boost::make_shared<Factory>(XMLInclinometer()));
  return list;
}

template <class Factory> InclinometerFactoryPtr ImuEnumeratorT<Factory>::FactoryFromConfig(const XMLInclinometer& record)
{
  if (record.FactoryType != Factory::TYPE)
    return nullptr;
  return boost::make_shared<Factory>(record);
}

template class ImuEnumeratorT<EbriskInclinometerFactory>;
template class ImuEnumeratorT<BucketSimulatorFactory>;
template class ImuEnumeratorT<EpsonInclinometerEkfFactory>;
template class ImuEnumeratorT<EpsonInclinometerEkfLPSExcavatorFactory>;
template class ImuEnumeratorT<PomveraImuFactory>;
template class ImuEnumeratorT<YorvaskImuFactory>;

void EbriskInclinometerFactory::WriteConfig(const std::string& name, XMLInclinometer& record)
{
  WriteCommon(name, record, TYPE);
  record.Type.Empty();
}

void EbriskInclinometerFactory::AddToDeployment(const std::string& name, DeploymentSpecification& specification)
{
  const std::string sensor = name + "Ebrisk";
  specification.AddComponent(sensor, "ebrisk_sensor", "j1939");
  Json::Value connection(Json::objectValue);
  connection["name"] = "1";
  connection["typename"] = "j1939";
  specification.SetComponentConnectionProperties(sensor, connection);
  specification.AddPeersConnection("j1939", sensor);

  const std::string filter = name + "LPF";
  specification.AddComponent(filter, "LPF", "");
  Json::Value& filterProperties = specification.ComponentProperties(filter);
  filterProperties["sampling_time"] = 10.0;
  filterProperties["cutoff_frequency"] = 2.0;

  specification.AddComponent(name, "AttitudeFrmEulerDcmEKF", "");
  Json::Value& attitude = specification.ComponentProperties(name);
  attitude["gyro_x_error_cov"] = 2.5e-9;
  attitude["gyro_x_process_cov"] = 1e-14;
  attitude["gyro_y_error_cov"] = 2.5e-9;
  attitude["gyro_y_process_cov"] = 1e-14;
  attitude["motion_detect_gyro_y"] = 2;
  attitude["motion_detect_pitch_angle"] = 5;
  attitude["motion_detect_roll_angle"] = 5;
  attitude["pitch_angle_error_cov"] = 1e-8;
  attitude["pitch_angle_meas_cov"] = 1e-6;
  attitude["pitch_angle_process_cov"] = 2.5e-7;
  attitude["roll_angle_error_cov"] = 1e-8;
  attitude["roll_angle_meas_cov"] = 2.5e-5;
  attitude["roll_angle_process_cov"] = 2.5e-7;
  attitude["sampling_time"] = 10;
  attitude["initialization_time"] = 1;

  specification.addPortsDataConnection(sensor + ".accelerometerOutput", filter + ".accelerometerInput");
  specification.addPortsDataConnection(sensor + ".gyroOutput", filter + ".gyroInput");
  specification.addPortsDataConnection(filter + ".gyroOutput", name + ".gyroInput");
  specification.addPortsDataConnection(filter + ".accelerometerOutput", name + ".accelerometerInput");
}

void BucketSimulatorFactory::WriteConfig(const std::string& name, XMLInclinometer& record)
{
  WriteCommon(name, record, TYPE);
  record.Type.Empty();
}

void BucketSimulatorFactory::AddToDeployment(const std::string& name, DeploymentSpecification& specification)
{
  specification.AddComponent(name, "bucket_simulator", "");
  specification.ComponentProperties(name)["rate"] = 0.7853981;
}

void EpsonInclinometerEkfFactory::WriteConfig(const std::string& name, XMLInclinometer& record)
{
  WriteTyped(name, record, TYPE);
}

void EpsonInclinometerEkfFactory::AddToDeployment(const std::string& name, DeploymentSpecification& specification)
{
  const std::string imu = ImuNamePrefix(name) + "_imu";
  specification.AddComponent(imu, "epson550", "canopen");
  Json::Value connection(Json::objectValue);
  connection["node_id"] = static_cast<Json::UInt>(GetNodeID());
  connection["product"] = 0;
  connection["vendor"] = 0;
  connection["device"] = 131476;
  specification.SetComponentConnectionProperties(imu, connection);
  specification.ComponentProperties(imu)["orientation"] = static_cast<int>(m_record.Orientation);

  specification.AddComponent(name, "ekf_attitude", "");
  Json::Value& ekf = specification.ComponentProperties(name);
  ekf["debug"] = false;
  ekf["gyro_bias_drift"] = 1.0;
  ekf["gyro_noise"] = 0.005;
  ekf["acceleration_error"] = 2.0;
  ekf["stationary_speed"] = 0.1;

  specification.AddPeersConnection("canopen_bm", imu);
  specification.addPortsDataConnection(imu + ".imuOutput", name + ".imuInput");
}

void EpsonInclinometerEkfLPSExcavatorFactory::WriteConfig(const std::string& name, XMLInclinometer& record)
{
  WriteTyped(name, record, TYPE);
}

void EpsonInclinometerEkfLPSExcavatorFactory::AddToDeployment(const std::string& name,
                                                              DeploymentSpecification& specification)
{
  specification.ComponentProperties(ImuNamePrefix(name) + "_imu")["orientation"] =
      static_cast<int>(m_record.Orientation);
}

void PomveraImuFactory::WriteConfig(const std::string& name, XMLInclinometer& record)
{
  WriteTyped(name, record, TYPE);
}

void PomveraImuFactory::AddToDeployment(const std::string&, DeploymentSpecification&) {}

void YorvaskImuFactory::WriteConfig(const std::string& name, XMLInclinometer& record)
{
  WriteCommon(name, record, TYPE);
  record.Type = TYPE;
}

void YorvaskImuFactory::AddToDeployment(const std::string& name, DeploymentSpecification& specification)
{
  Json::Value orientation(Json::objectValue);
  orientation["value"] = OrientationLabel(static_cast<int>(m_record.Orientation));
  specification.ComponentProperties(name + "_imu")["orientation"] = orientation;
}

} // namespace mc

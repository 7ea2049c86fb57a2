// The control box's radio components on the fake runtime: a component with the corrections
// port, scripted replies of its operations, correction records, and the seeds the radio reply
// fuzz targets start from.
#pragma once

#include "dovrel/tests/mc/RuntimeFixture.h"
#include "runtime_client/Json.h"

#include <json/writer.h>

#include <string>
#include <vector>

namespace mcradiotest {

inline const char* const kCorrectionsSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "corr_data_length", "type": "int32"},
  {"name": "corr_data", "type": "array", "array_size": 640, "data_type": "uint8"}])";

// A correction record announcing `length` bytes and holding `bytes` (at most 640).
inline std::vector<unsigned char> CorrectionRecord(int length, const std::string& bytes)
{
  McLib::DataTypeSpec spec;
  spec.Load(kCorrectionsSpec);
  std::vector<unsigned char> record(static_cast<std::size_t>(spec.RecordSize()), 0);
  McLib::CreateDataFieldLoader<int>(spec, "corr_data_length", 0)->Set(record, length, 0);
  auto data = McLib::CreateDataFieldLoader<unsigned char>(spec, "corr_data", 0);
  for (std::size_t i = 0; i < bytes.size() && i < 640; ++i)
    data->Set(record, static_cast<unsigned char>(bytes[i]), static_cast<int>(i));
  return record;
}

inline std::string Text(const Json::Value& value)
{
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

inline Json::Value Parse(const std::string& text)
{
  Json::Value value;
  McLib::ParseJson(text, value);
  return value;
}

// A reply the radio reply fuzz target starts from: a selector byte, then the reply text.
inline void LeaveReplySeed(char selector, const std::string& name, const std::string& text)
{
  testsupport::LeaveFuzzSeed("mcradioreply", name, std::string(1, selector) + text);
}

class RadioRuntimeFixture : public mctest::RuntimeFixture {
protected:
  // A component of the box's runtime as a radio has it: the corrections port and the trigger.
  void AddRadio(const std::string& name, const std::string& state = "Running")
  {
    runtime.AddComponent(name, "radio_" + name, "serial", {{"correctionsOutput", {"RadioCorrections", false}}},
                         state);
    runtime.SetDataSpec("RadioCorrections", kCorrectionsSpec);
  }

  // `operation` of `component` answers `body` (status 200) from now on.
  void Answer(const std::string& component, const std::string& operation, const std::string& body, int status = 200)
  {
    runtime.Script("POST", McLib::CallPath(component, operation), rctest::HttpReply{status, body});
  }

  // The bodies of the calls of `operation` so far.
  std::vector<Json::Value> Calls(const std::string& component, const std::string& operation) const
  {
    std::vector<Json::Value> calls;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("POST"))
      if (request.target == McLib::CallPath(component, operation))
        calls.push_back(Parse(request.body));
    return calls;
  }
};

} // namespace mcradiotest

// The grader family's machine files written, read and written again: the second text is the
// first, byte for byte, for the motor grader, the mining grader and the mining dozer, with the
// records each adds (the mining dozer's centre of rotation and tilt offsets among them).
#include "rigvane/graders/MiningDozer.h"
#include "rigvane/graders/MiningGrader.h"
#include "rigvane/tests/graders/MotorGraderTestSupport.h"

#include "dovrel/implement/RotationSensor.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace grader_family_round_trip_test {
namespace {

struct Kind {
  const char* what;
  CString type;
  CString sensorType;
  CString mountPoint;
  std::function<std::unique_ptr<CMachine>(CXMLMachineFile&)> make;
};

template <class Machine> std::unique_ptr<CMachine> Read(CXMLMachineFile& file)
{
  auto machine = std::make_unique<Machine>(L"Grader 3", file);
  machine->UpdateParametersFromXML(file);
  return machine;
}

TEST(GraderFamilyRoundTrip, WrittenReadAndWrittenAgainTheFileIsTheSame)
{
  const Kind kinds[] = {
      {"motor grader, GNSS", CMotorGrader::StaticIdentifier(), L"GPS", L"Implement Right", &Read<CMotorGrader>},
      {"motor grader, total station", CMotorGrader::StaticIdentifier(), L"TotalStation", L"Implement Left",
       &Read<CMotorGrader>},
      {"mining grader", CMiningGrader::StaticIdentifier(), L"GPS", L"Cab", &Read<CMiningGrader>},
      {"mining dozer", CMiningDozer::StaticIdentifier(), L"GPS", L"Body Front and Rear", &Read<CMiningDozer>},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    gradertest::GraderFileSpec spec;
    spec.type = k.type;
    spec.sensorType = k.sensorType;
    spec.mountPoint = k.mountPoint;
    auto file = gradertest::GraderFile(spec);
    {
      auto machine = k.make(*file);
      if (auto* dozer = dynamic_cast<CMiningDozer*>(machine.get())) {
        XMLOffset3D cor;
        cor.Name = CMiningDozer::kBodyCORName;
        cor.Above = 1.5;
        cor.Ahead = -2.25;
        cor.Right = 0.375;
        dozer->SetBodyCOR(cor);
        dozer->SetTiltOffsets(0.0125, -0.025);
      }
      machine->BuildXML(*file);
    }
    // The fixture is hand-made: the file the family writes from it is the one a machine keeps.
    CXMLMachineFile written;
    ASSERT_TRUE(written.ReadFromString(file->WriteToStringW(true)));
    {
      auto machine = k.make(written);
      machine->BuildXML(written);
    }
    const CStringA first = written.WriteToStringUtf8(true);

    CXMLMachineFile reread;
    ASSERT_TRUE(reread.ReadFromString(written.WriteToStringW(true)));
    {
      auto machine = k.make(reread);
      machine->BuildXML(reread);
    }
    EXPECT_EQ(reread.WriteToStringUtf8(true), first);
  }
}

} // namespace
} // namespace grader_family_round_trip_test

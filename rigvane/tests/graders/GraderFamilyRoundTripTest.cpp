// The grader family's machine files written, read and written again: the second text is the
// first, byte for byte, for the motor grader, the mining grader, the mining dozer and the
// surface miner, with the records each adds (the mining dozer's centre of rotation and tilt
// offsets, the miner's right receiver and inclinometer among them). Each file the family writes
// seeds the host-object fuzz target.
#include "rigvane/graders/MiningDozer.h"
#include "rigvane/graders/MiningGrader.h"
#include "rigvane/graders/SurfaceMiner.h"
#include "rigvane/tests/graders/MotorGraderTestSupport.h"

#include "dovrel/implement/RotationSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace grader_family_round_trip_test {
namespace {

struct Kind {
  const char* what;
  const char* seed; // the fuzz seed's file name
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
      {"motor grader, GNSS", "motor-grader-gnss.mx3", CMotorGrader::StaticIdentifier(), L"GPS",
       L"Implement Right", &Read<CMotorGrader>},
      {"motor grader, total station", "motor-grader-station.mx3", CMotorGrader::StaticIdentifier(),
       L"TotalStation", L"Implement Left", &Read<CMotorGrader>},
      {"mining grader", "mining-grader.mx3", CMiningGrader::StaticIdentifier(), L"GPS", L"Cab",
       &Read<CMiningGrader>},
      {"mining dozer", "mining-dozer.mx3", CMiningDozer::StaticIdentifier(), L"GPS", L"Body Front and Rear",
       &Read<CMiningDozer>},
      {"surface miner", "surface-miner.mx3", CSurfaceMiner::StaticIdentifier(), L"GPS",
       L"Implement Left and Right", &Read<CSurfaceMiner>},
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
    testsupport::LeaveFuzzSeed("hostobject", k.seed, std::string(first.GetString()));
  }
}

} // namespace
} // namespace grader_family_round_trip_test

// The prism a station measures to (its constant, its copies, its identity) and the identifiers
// under which the position-sensor framework knows the total-station family.
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/HalvexTS.h"
#include "dovrel/totalstation/Prism.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A reflector of its own kind: it names itself and reports its constant doubled, so the test
// sees which accessor answered.
class DoubledPrism : public CPrism {
public:
  using CPrism::CPrism;
  CString Identifier() const override { return L"Doubled"; }
  double Constant() const override { return 2 * CPrism::Constant(); }
};

} // namespace

TEST(Prism, KeepsItsConstantUntilChangedAndCopiesTakeIt)
{
  CPrism prism(0.03);
  EXPECT_EQ(prism.Constant(), 0.03);
  CPrism copy(prism);
  EXPECT_EQ(copy.Constant(), 0.03);
  prism.SetConstant(-0.0175);
  EXPECT_EQ(prism.Constant(), -0.0175);
  EXPECT_EQ(copy.Constant(), 0.03); // a copy is a prism of its own
  CPrism assigned(0.0);
  assigned = prism;
  EXPECT_EQ(assigned.Constant(), -0.0175);
  prism.SetConstant(0.0);
  EXPECT_EQ(assigned.Constant(), -0.0175);
}

TEST(Prism, NamesItselfAndItsKindsAnswerThroughThePrism)
{
  CPrism prism(0.0);
  EXPECT_EQ(CPrism::StaticIdentifier(), CString(L"Prism"));
  EXPECT_EQ(prism.Identifier(), CString(L"Prism"));
  std::unique_ptr<CPrism> kind = std::make_unique<DoubledPrism>(0.01);
  EXPECT_EQ(kind->Identifier(), CString(L"Doubled"));
  EXPECT_EQ(kind->Constant(), 0.02);
  // A plain prism copied from the kind takes the constant the kind reports.
  CPrism plain(*kind);
  EXPECT_EQ(plain.Identifier(), CString(L"Prism"));
  EXPECT_EQ(plain.Constant(), 0.02);
}

TEST(TotalStationIdentifiers, EveryStationIsKnownToTheFrameworkAsATotalStation)
{
  EXPECT_EQ(CTotalStation::StaticIdentifier(), CString(L"TotalStation"));
  EXPECT_TRUE(CTotalStation::StaticSubIdentifier().IsEmpty());
  CXMLMachineFile file;
  file.NewDocument();
  const struct {
    const wchar_t* name;
    std::function<std::unique_ptr<CTotalStation>()> make;
    const wchar_t* identifier;
  } cases[] = {
      {L"base", [&] { return std::make_unique<CTotalStation>(L"TS", file, nullptr); }, L"TotalStation"},
      {L"conventional", [&] { return std::make_unique<CHalvexTS>(L"TS", file, nullptr); },
       L"Halvex Generic TotalStation"},
      {L"robotic", [&] { return std::make_unique<CHalvexRoboticTS>(L"TS", file, nullptr); }, L"Halvex Robot"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CTotalStation> station = c.make();
    CPositionSensor& sensor = *station;
    EXPECT_EQ(std::wstring(sensor.Identifier().GetString()), c.identifier) << c.name;
    // The family's names do not change with the model.
    EXPECT_EQ(sensor.SubIdentifier(), CTotalStation::StaticSubIdentifier()) << c.name;
    EXPECT_EQ(sensor.GetSensorType(), CTotalStation::StaticIdentifier()) << c.name;
  }
}

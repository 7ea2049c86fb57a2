// The machine operations meant for an outside simulator keep their base answers in every machine
// type the factory lists (nothing, false, false, nothing): no machine starts or asks a link, and
// an observer handed to one is left without a link.
#include "rigvane/dozers/DOTS.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CountingObserver : public CDOTSObserver {
public:
  void SurfaceDataReceived() override { ++received; }
  int received = 0;
};

class DOTSMachineHooks : public rigvanetest::MachineFactoryFixture {};

} // namespace

TEST_F(DOTSMachineHooks, EveryListedMachineTypeKeepsTheBaseAnswers)
{
  std::vector<CString> identifiers = {L"Default"};
  for (bool ag : {false, true}) {
    Factory().UseAgMachines(ag);
    auto probe = rigvanetest::TypedMachineFile(L"Default");
    std::vector<MachineTypePair> types;
    int index = -1;
    Factory().GetMachineDisplayNames(L"Unit 4", *probe, types, index);
    for (const MachineTypePair& type : types)
      identifiers.push_back(type.first);
  }
  ASSERT_GT(identifiers.size(), 3u);
  for (const CString& identifier : identifiers) {
    SCOPED_TRACE(CStringA(identifier).GetString());
    Factory().UseAgMachines(identifier == L"AgFormMachine");
    auto file = rigvanetest::TypedMachineFile(identifier);
    std::unique_ptr<CMachine> machine(Factory().CreateMachine(L"Unit 4", file.get()));
    ASSERT_TRUE(machine);
    CountingObserver observer;
    machine->StartExternalSimulator(&observer);
    machine->RequestExternalSurface();
    EXPECT_EQ(observer.Link(), nullptr);
    EXPECT_EQ(observer.received, 0);
    EXPECT_FALSE(machine->CanDoExternalSimulator());
    EXPECT_FALSE(machine->ExternalSimulatorMode());
  }
}

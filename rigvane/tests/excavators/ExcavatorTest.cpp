// The excavator machine model: identity, defaults without an excavator record, the attachment
// list and the current attachment, persistence, capability answers, sensor buttons and modes.
#include "dovrel/implement/ExcavatorAttachment.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using rigvanetest::MachineFileSpec;
using rigvanetest::MakeMachineFile;

std::unique_ptr<CXMLMachineFile> ExcavatorFile()
{
  MachineFileSpec spec;
  spec.header.Type = L"Excavator";
  spec.header.Name = L"Digger";
  return MakeMachineFile(spec);
}

std::unique_ptr<CExcavator> MakeExcavator(CXMLMachineFile& file)
{
  auto machine = std::make_unique<CExcavator>(L"Digger", file);
  machine->UpdateParametersFromXML(file);
  return machine;
}

TEST(Excavator, FileWithoutExcavatorRecordHasTheDefaultGeometry)
{
  auto file = ExcavatorFile();
  auto machine = MakeExcavator(*file);
  EXPECT_EQ(machine->ExcavatorBoomLength(), 5.0);
  EXPECT_EQ(machine->ExcavatorStickLength(), 3.0);
  EXPECT_EQ(machine->BoomPivotHeightAboveTracks(), 1.5);
  EXPECT_EQ(machine->ExcavatorRecord().BoomPivotAheadOfCenterOfRotation, 0.5);
  EXPECT_EQ(machine->MainSensorOffsetAbove(), 1.0);
  EXPECT_EQ(machine->MainSensorOffsetAhead(), -1.0);
  EXPECT_EQ(machine->MainSensorOffsetRight(), -2.0);
  EXPECT_EQ(machine->AuxSensorOffsetAbove(), 1.0);
  EXPECT_EQ(machine->AuxSensorOffsetAhead(), -1.0);
  EXPECT_EQ(machine->AuxSensorOffsetRight(), 0.5);
  EXPECT_EQ(machine->NumberExcavatorAttachments(), 0);
  ASSERT_NE(machine->Attachment(), nullptr);
  EXPECT_EQ(machine->Implement(), machine->Attachment());
}

// Not offered on this platform: the factory gives the default machine for an excavator file and
// lists no excavator; the office program's virtual machine wraps a real CExcavator.
TEST(Excavator, TheFactoryMakesItOnlyAsAVirtualMachine)
{
  auto file = ExcavatorFile();
  CMachineFactory* factory = CMachineFactory::Instance();
  std::unique_ptr<CMachine> machine(factory->CreateMachine(L"Digger", file.get()));
  EXPECT_NE(dynamic_cast<CDefaultMachine*>(machine.get()), nullptr);

  std::vector<MachineTypePair> types;
  int index = -1;
  factory->GetMachineDisplayNames(L"Digger", *file, types, index);
  for (const MachineTypePair& type : types)
    EXPECT_NE(type.first, CExcavator::StaticIdentifier());
  EXPECT_EQ(index, -1);

  std::unique_ptr<CVirtualMachine> office(factory->CreateVirtualMachine(L"Digger", file.get()));
  ASSERT_NE(office, nullptr);
  auto* excavator = dynamic_cast<CExcavator*>(office->Machine());
  ASSERT_NE(excavator, nullptr);
  EXPECT_TRUE(excavator->IsVirtualMachine());
  EXPECT_EQ(office->Identifier(), CString(L"Excavator"));
}

} // namespace

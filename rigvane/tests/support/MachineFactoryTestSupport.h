// What the machine factory's tests share: a fixture that gives each test a new factory and
// leaves none behind, and a machine file holding one machine of a given type.
#pragma once

#include "rigvane/machine/MachineFactory.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace rigvanetest {

class MachineFactoryFixture : public ::testing::Test {
protected:
  void TearDown() override { CMachineFactory::DestroyInstance(); }
  CMachineFactory& Factory() { return *CMachineFactory::Instance(); }
};

// A machine file holding one machine of that type and name.
inline std::unique_ptr<CXMLMachineFile> TypedMachineFile(const CString& type, const CString& name = L"Unit 4")
{
  MachineFileSpec spec;
  spec.header.Name = name;
  spec.header.Type = type;
  return MakeMachineFile(spec);
}

} // namespace rigvanetest

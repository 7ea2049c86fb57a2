// What the elevating scraper tests share: a scraper machine file from its three choices (with
// the bowl's receiver record), a scraper made from it with its parameters read, and one that
// counts its event thread's passes and lets the test read between two of them.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/haul/ElevatingScraper.h"
#include "platform/base/Sync.h"
#include "dovrel/implements/Scraper.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace elevatingscrapertest {

struct Choices {
  const wchar_t* control = L"None";
  const wchar_t* sensor = L"None";
  // The serial receiver: the machine then asks nothing of the sensor hub (the network receiver's
  // input has the machine connect to the hub).
  const wchar_t* position = L"Dostrel-UHF/SS";
  bool isVirtual = false;
};

inline std::unique_ptr<CXMLMachineFile> ScraperFile(const Choices& c)
{
  rigvanetest::MachineFileSpec spec;
  spec.header.Name = L"Scraper 7";
  spec.header.Type = CElevatingScraper::StaticIdentifier();
  spec.header.CurrentControlType = c.control;
  spec.header.CurrentSensorInput = c.sensor;
  spec.header.CurrentPositionInput = c.position;
  spec.header.IsVirtual = c.isVirtual;
  auto file = rigvanetest::MakeMachineFile(spec);
  if (c.isVirtual) {
    // A new header is written without the flag; a changed one carries it.
    EXPECT_TRUE(file->ModifyHeader(spec.header, 0));
  }
  XMLGPS gps;
  gps.Name = L"Implement Middle";
  gps.MountedOn = L"Implement Middle";
  EXPECT_TRUE(file->CreateRecord(gps));
  return file;
}

inline std::unique_ptr<CElevatingScraper> MakeScraper(CXMLMachineFile& file)
{
  auto scraper = std::make_unique<CElevatingScraper>(L"Scraper 7", file);
  scraper->UpdateParametersFromXML(file);
  return scraper;
}

// A scraper that counts its passes and lets the test read between two of them.
class RunScraper : public CElevatingScraper {
public:
  using CElevatingScraper::CElevatingScraper;
  ~RunScraper() override { ShutDownEventThread(false); }
  std::atomic<int> passes{0};

  struct Pass {
    CGeoPoint left, right;
    double leftCutFill = 0.0, rightCutFill = 0.0;
  };
  Pass Read()
  {
    CSingleLock between(&EventProcessingLock(), TRUE);
    Pass pass;
    Bowl()->LeftEdge(pass.left, true, false);
    Bowl()->RightEdge(pass.right, true, false);
    pass.leftCutFill = LeftCutFill();
    pass.rightCutFill = RightCutFill();
    return pass;
  }
  // The bowl's cross slope between two passes (a pass writes the design slope it falls back on).
  bool CrossSlope(double& slope)
  {
    CSingleLock between(&EventProcessingLock(), TRUE);
    return Bowl()->GetCrossSlope(slope);
  }

protected:
  void OnPositionSensorChange() override
  {
    CElevatingScraper::OnPositionSensorChange();
    ++passes;
  }
};

} // namespace elevatingscrapertest

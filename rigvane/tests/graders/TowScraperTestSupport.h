// What the tow scraper tests share: tow scraper machine files with a front and optionally a rear
// receiver record, and a tow scraper whose protected parts a test reaches.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/graders/TowScraper.h"

#include <memory>

namespace towscrapertest {

struct TowScraperFileSpec {
  CString frontType = L"GPS";
  CString frontName = CTowScraper::kFrontName;
  // Empty: one bowl, no rear receiver record.
  CString rearType;
  CString positionInput = L"Generic";
  CString sensorInput = L"None";
};

inline std::unique_ptr<CXMLMachineFile> TowScraperFile(const TowScraperFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CTowScraper::StaticIdentifier();
  header.Name = L"Tow 3";
  header.CurrentSensorType = spec.frontType;
  header.CurrentPositionInput = spec.positionInput;
  header.CurrentControlType = L"None";
  header.CurrentSensorInput = spec.sensorInput;
  header.CurrentMountPoint = spec.frontName;
  file->CreateHeader(header);
  XMLPositionSensor front;
  front.Name = spec.frontName;
  front.Type = spec.frontType;
  front.MountedOn = CTowScraper::kFrontName;
  file->CreateRecord(front);
  if (!spec.rearType.IsEmpty()) {
    XMLPositionSensor rear;
    rear.Name = CTowScraper::kRearName;
    rear.Type = spec.rearType;
    rear.MountedOn = CTowScraper::kRearName;
    file->CreateRecord(rear);
  }
  return file;
}

// The tow scraper with its protected parts reachable.
class TowScraperUnderTest : public CTowScraper {
public:
  using CTowScraper::CTowScraper;
  using CTowScraper::SelectScraper;
  CPathCalc& MachinePath() { return m_path; }
  double HeadingOffset() const { return m_twinBaselineAngle; }
  unsigned CurrentCombination() const { return m_currentCombination; }
  double ScraperSeparation() const { return m_scraperSeparation; }
  void SetSelectionSlot(int slot, const CString& implement, const CString& point)
  {
    m_poiImplement[slot] = implement;
    m_poiName[slot] = point;
  }
};

inline std::unique_ptr<TowScraperUnderTest> MakeTowScraper(CXMLMachineFile& file)
{
  auto machine = std::make_unique<TowScraperUnderTest>(L"Tow 3", file);
  machine->UpdateParametersFromXML(file);
  return machine;
}

} // namespace towscrapertest

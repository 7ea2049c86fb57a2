// The scraper machine without hardware: CScraperMachineSim, whose receivers are simulated from
// the start (the rear one 3 m south of the front one, carried by it), and CScraperMachineLiveSim,
// whose receivers are live simulators that follow positions fed to them and take keyboard
// commands. Neither is a row of the machine factory's registry: they are made directly.
#pragma once

#include "rigvane/graders/ScraperMachine.h"

class CScraperMachineSim : public CScraperMachine {
public:
  CScraperMachineSim(const CString& name, CXMLMachineFile& file);
  static CString StaticIdentifier() { return L"ScraperMachineSim"; }
  static constexpr UINT kSimStringId = 13886; // "Scraper Machine Sim"
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kSimStringId; }
  // The base's, then the machine runs as a simulator.
  void SensorConnectFinished() override;

protected:
  CScraperMachineSim() = default;
};

class CScraperMachineLiveSim : public CScraperMachine {
public:
  CScraperMachineLiveSim(const CString& name, CXMLMachineFile& file);
  static CString StaticIdentifier() { return L"ScraperMachineLiveSim"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return CScraperMachineSim::kSimStringId; }
  // The key goes to the front and then the rear receiver; never reported as taken.
  bool KeyPressed(unsigned char key) override;
  // The base's; then the front receiver's heading, 0 while it has none.
  void CalcHeading(double minimumMove) override;

protected:
  CScraperMachineLiveSim() = default;
};

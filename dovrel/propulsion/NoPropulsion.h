// CNoPropulsion: the propulsion of a machine that moves by no means of its own. It writes nothing
// to the machine file and accepts every heading.
#pragma once

#include "dovrel/propulsion/Propulsion.h"

class CNoPropulsion : public CPropulsion {
public:
  static constexpr UINT kStringId = 15669;

  explicit CNoPropulsion(CXMLMachineFile& file);
  ~CNoPropulsion() override;

  static CString StaticIdentifier() { return L"None"; }
  CString Identifier() const override;
  UINT StringID() const override;
  // Writes nothing.
  void BuildXML(CXMLMachineFile& file) override;
  // Always true.
  virtual bool ChangeHeading(double heading);
};

// The two kinds of trencher attachment the trencher machines make through AttachmentFactory:
// StandardTrencher, the usual cutting wheel and the kind an unknown name gives, and
// TerrainLeveler. Both register with the factory as the library loads; all their behaviour is
// TrencherAttachment's.
#pragma once

#include "dovrel/implement/TrencherAttachment.h"

class StandardTrencher : public TrencherAttachment {
public:
  StandardTrencher(ImplementComponent* component, CString name, CXMLMachineFile& file);
  ~StandardTrencher() override;

  static CString StaticIdentifier() { return L"StandardTrencher"; }
  CString Identifier() const override;
};

class TerrainLeveler : public TrencherAttachment {
public:
  TerrainLeveler(ImplementComponent* component, CString name, CXMLMachineFile& file);
  ~TerrainLeveler() override;

  static CString StaticIdentifier() { return L"TerrainLeveler"; }
  CString Identifier() const override;
};

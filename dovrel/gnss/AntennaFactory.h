// The catalogue of the antenna models users can choose: 40 models registered by identifier, one
// of them ("Halvex Lembrisk") the default. It creates models by identifier, by display string id
// and from machine-file records, turns a display string id back into an identifier and fills
// combo boxes with the display texts of the models that suit a use. Every creation returns a new
// object the caller owns (never null: an unknown identifier gives the default model).
//
// Used on the user-interface thread only.
#pragma once

#include "platform/base/WinTypes.h"

#include <map>
#include <string>

class CGNSSAntenna;
class CXMLMachineFile;
class VU21ComboBox;
struct XMLGNSSAntenna;

class CAntennaFactory {
public:
  using CreateFunction = CGNSSAntenna* (*)(CXMLMachineFile*, std::wstring, std::wstring, int);

  static CAntennaFactory* Instance();
  static void DestroyInstance();

  CAntennaFactory(const CAntennaFactory&) = default;
  CAntennaFactory& operator=(const CAntennaFactory&) = default;

  CGNSSAntenna* CreateAntenna(const std::wstring& identifier);
  CGNSSAntenna* CreateAntenna(UINT stringId);
  CGNSSAntenna* CreateAntenna(XMLGNSSAntenna& record);
  CGNSSAntenna* CreateAntenna(CXMLMachineFile* file, std::wstring name, std::wstring type, int secondary);
  // "Unknown" when no registered model shows that text.
  std::wstring Identifier(UINT stringId);
  void PopulateCombo(VU21ComboBox& combo, const std::wstring& selected, WORD required, WORD excluded);

  const std::wstring& DefaultIdentifier() const { return m_default; }

protected:
  CAntennaFactory();
  virtual ~CAntennaFactory();

private:
  std::map<std::wstring, CreateFunction> m_models;
  std::wstring m_default;
};

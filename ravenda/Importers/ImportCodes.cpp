/*
 * Attaches codes to imported objects by name and derives object names from file paths;
 * descriptions are looked up before one is made, so objects with the same code name share one.
 */
#include "ravenda/Importers/ImportCodes.h"

#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEUtils.h"

namespace ravenda {

bool AddCodeByName(CIEData& data, CIECodesDataInterface& object, const qelv_text::CQelvStringT<wchar_t>& name)
{
  CIECodeDescription* description = data.GetIEDataDictionary()->FindCodeDiscription(name);
  if (!description) {
    description = new CIECodeDescription(name);
    // A refused description still belongs to this function, so it is deleted here.
    if (!data.AddCodeToIEDataDictionary(description)) {
      delete description;
      return false;
    }
  }
  object.AddCode(new CIECodeValues(description));
  return true;
}

qelv_text::CQelvStringT<wchar_t> NameFromPath(qelv_text::CQelvStringT<wchar_t> path)
{
  path.Replace(L'/', L'\\');
  return IEUtils::CreateNameFromFile(path);
}

} // namespace ravenda

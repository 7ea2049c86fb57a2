// The code lookup the field-data importers share: an object is given a code by name from the
// interchange data's data dictionary, which gains a description of that name when it has none.
#pragma once

#include "platform/brastel/QelvString.h"

class CIEData;
class CIECodesDataInterface;

namespace ravenda {

// Adds the code of that name to the object; false (nothing added) only when the dictionary
// refuses the new description.
bool AddCodeByName(CIEData& data, CIECodesDataInterface& object,
                   const qelv_text::CQelvStringT<wchar_t>& name);

} // namespace ravenda

// Helpers the field-data importers share: an object is given a code by name from the
// interchange data's data dictionary, which gains a description of that name when it has none;
// and the name a file gives to what is read from it.
#pragma once

#include "platform/brastel/QelvString.h"

class CIEData;
class CIECodesDataInterface;

namespace ravenda {

// Adds the code of that name to the object; false (nothing added) only when the dictionary
// refuses the new description.
bool AddCodeByName(CIEData& data, CIECodesDataInterface& object,
                   const qelv_text::CQelvStringT<wchar_t>& name);

// The file's name without its folder and extension ("/a/b/road.lin" and "C:\\a\\road.lin" give
// "road").
qelv_text::CQelvStringT<wchar_t> NameFromPath(qelv_text::CQelvStringT<wchar_t> path);

} // namespace ravenda

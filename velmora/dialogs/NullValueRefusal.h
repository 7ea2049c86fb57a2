// The refusal every small value dialog of the program shows on OK for a missing value (and, where
// a value must not be negative, a negative one): "Null value not allowed" with the stop icon. The
// dialog stays open.
#pragma once

#include "platform/mfc/Afx.h"

namespace velmora::dialogs {

void RefuseNullValue();

// Whether a distance or grade read from an edit is refused: empty, or negative when negatives
// are not allowed.
bool IsRefusedValue(double value, bool negativeAllowed);

} // namespace velmora::dialogs

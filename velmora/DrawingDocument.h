// File > "Open Autocad drawing file...": a drawing read whole (points, texts, linework and 3D
// faces) becomes a new, modified project document of the project template.
#pragma once

#include "platform/mfc/Afx.h"

namespace velmora {

// Reads the drawing at `path` (drawing units of `metresPerUnit` metres) with the status-bar
// progress bar and opens its content as a new project document, marked modified, its views
// updated. A drawing that cannot be read makes no document: a DWG or binary DXF drawing is said
// so in a message, other failures leave it at the reader's progress reports. Null when no
// document was made.
CDocument* OpenDrawingAsNewProject(const CString& path, double metresPerUnit);

} // namespace velmora

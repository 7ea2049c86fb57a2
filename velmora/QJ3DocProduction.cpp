// The project document's production commands that need nothing of dozer production: "Create
// Binary Trajectory File" is a command without work of its own.
#include "velmora/QJ3Doc.h"

void CQJ3Doc::OnCreateTrajectoryFile() {}

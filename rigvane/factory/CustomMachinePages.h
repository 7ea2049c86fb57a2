// The custom machine's setup pages and its point-of-interest menu, made here on the library's top
// floor, which knows the concrete pages and dialogs (the machine model below it does not).
#pragma once

#include "pemrin/machinefile/XMLGeometryRecords.h"

class CPOISetupDialog;
class CWnd;
struct XMLComms;

namespace custom_machine_pages {

// The points-of-interest page, asking for one point through the point-of-interest entry dialog.
CPOISetupDialog* NewPointsOfInterestPage();
// Runs the entry dialog modal for `point` (preloaded when `editing`); true and the entry on OK.
bool RunPointEntryDialog(XMLOffset3D& point, bool editing, CWnd* parent);
// The wizard's comms defaults of the custom machine's receivers: TCP on port 8002 at each
// receiver's address on the machine network, port 423 at the shared listen address and at the
// receiver's own address; the primary logs in as "Qelv".
void SetCommsDefaults(XMLComms& primary, XMLComms& secondary);

} // namespace custom_machine_pages

// The dual paver's control step helpers, steering, averaging, texts and the operations its
// derived classes fill in.
#include "rigvane/pavers/DualPaver.h"

bool CDualPaver::UsePaverValveControl() { return m_valveControl != nullptr; }
void CDualPaver::SetupMachineConfiguration() {}
void CDualPaver::UpdateBodyDimension() {}
bool CDualPaver::PlanLeftTextAtTop() { return false; }
bool CDualPaver::ScreedRearIsAlwaysPerpendicular() { return false; }
void CDualPaver::ShowSlopeControlDlg(CWnd*) {}

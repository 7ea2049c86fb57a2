// The base answers of the operations the guidance, drawing, menu, sensor-button, point-of-interest,
// site-record and simulator parts of a machine fill: each says that nothing is there (false, no
// object, no value, nothing added) until those parts of the machine are built.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"

double CMachine::SelectedImplementDZ() { return m_implement->GetElevation(SensorMountPoint(5)); }
void CMachine::DrawSectionViewText(CDC*, CGeoPoint&, CGeoPoint&) {}
CSensorAdjustDlg* CMachine::GetSlopeAdjustDlg() { return nullptr; }
void CMachine::EndSlopeAdjustDlg() {}
double CMachine::ImplementSlope(CGeoPoint& from, CGeoPoint& to) { return CGeoLine(from, to).GeoidGrade(); }

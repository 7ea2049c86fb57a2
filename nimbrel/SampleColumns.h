// The columns of a position-history result set, as the position and the simulation queries read
// them: looked up by name once per call (a missing one throws _com_error), then read row by row
// into a cQueryResult. A value that does not convert (a database NULL in a number or a bool)
// throws _com_error, so the row stays current.
#pragma once

#include "nimbrel/Records.h"
#include "platform/db/Ado.h"

#include <cstdint>

namespace Nimbrel {

// The columns a result set has besides the twenty-one every one has.
struct cColumnSet {
  bool catalogue = false;    // "Activity_Id", "Delay_Id", "Operator_Id"
  bool material = false;     // "Material_Id" (NULL reads 0)
  bool versionStamp = false; // "VersionStamp"
};

struct cSampleColumns {
  FieldPtr machineId, date, pointOfInterest, veskFlags, logFlags, x, y, z, direction;
  FieldPtr roll, pitch, yaw, heading, angle1, angle2, angle3, angle4, angle5, milliseconds, clientId;
  FieldPtr hostObjectGuid;
  FieldPtr activityId, delayId, operatorId, materialId, versionStamp;
};

cSampleColumns LookUpSampleColumns(const FieldsPtr& fields, const cColumnSet& set);

// `time` (the row's date in UTC seconds times 1000 plus its signed milliseconds), `veskFlags` and
// `logFlags` of the current row; returns the date's UTC seconds (-1 for a date that is none).
std::int64_t ReadTimeAndFlags(const cSampleColumns& c, cQueryResult& sample);

// Attitude, implement angles, direction, sensor position, machine and client of the current row,
// the catalogue ids, material and version stamp where the set has them (else 0).
void ReadMeasures(const cSampleColumns& c, const cColumnSet& set, cQueryResult& sample);

// A version stamp: the first 8 bytes of a byte array read as a big-endian number. Anything but a
// byte array of at least 8 bytes (a NULL among them) throws _com_error (DISP_E_TYPEMISMATCH).
std::int64_t VersionStampOf(const VARIANT& value);

} // namespace Nimbrel

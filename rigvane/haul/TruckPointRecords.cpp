/*
 * Converts between the machine file's offset records and the program's points and sensor offset.
 * Both writers go through WriteOffset, and each reader undoes the signs and axis order its writer
 * applied, so a pair must change together.
 */
#include "rigvane/haul/TruckPointRecords.h"

#include "dovrel/implement/Implement.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/setup/RecordStore.h"

namespace truck_points {

void WriteOffset(CXMLMachineFile& file, const wchar_t* name, double above, double ahead, double right)
{
  XMLOffset3D record;
  record.Name = name;
  record.StringID = 0;
  record.Above = above;
  record.Ahead = ahead;
  record.Right = right;
  record_store::ModifyOrCreate(file, record, record_store::Replace::RemoveEvery);
}

bool ReadBumper(CXMLMachineFile& file, CGeoPoint& bumper)
{
  XMLOffset3D record;
  record.Name = kFrontRightBumper;
  if (!file.ExtractRecord(record, 0))
    return false;
  bumper = CGeoPoint(record.Ahead, record.Right, record.Above);
  return true;
}

void WriteBumper(CXMLMachineFile& file, const CGeoPoint& bumper)
{
  CGeoPoint p = bumper;
  // WriteOffset takes above, ahead, right, so elevation goes first here, unlike the northing-first
  // point built in ReadBumper.
  WriteOffset(file, kFrontRightBumper, p.Elevation(), p.Northing(), p.Easting());
}

CGeoPoint ReadPrimary(CXMLMachineFile& file, CImplement& implement)
{
  XMLOffset3D record;
  record.Name = kPrimary;
  if (!file.ExtractRecord(record, 0))
    return CGeoPoint(0.0, 0.0, 0.0);
  // A record with Above -3, Ahead 2, Right 1 sets the sensor offset to (3, 2, 1) and answers (-2,
  // -1, -3).
  implement.ChangeSensorOffset(-record.Above, record.Ahead, record.Right);
  return CGeoPoint(-record.Ahead, -record.Right, record.Above);
}

void WritePrimary(CXMLMachineFile& file, CImplement& implement)
{
  double above = 0.0, ahead = 0.0, right = 0.0;
  implement.GetSensorOffset(above, ahead, right);
  WriteOffset(file, kPrimary, -above, ahead, right);
}

} // namespace truck_points

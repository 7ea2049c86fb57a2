// The receiver driver the GNSS fuzz targets feed: one per process, made from a machine file with
// an empty receiver record, with its protected ways in opened for the targets.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"

class FuzzGPS : public CGPS {
public:
  using CGPS::CGPS;
  void Force(CommsState state) { SetGPSCommsState(state); }
  void Login(const CString& linkType) { SetupCommsLogin(linkType); }
  using CGPS::BeginAnswerFor;
  using CGPS::EndAnswer;
};

// The process's machine file with the empty receiver record "Fuzz".
inline CXMLMachineFile& FuzzMachineFile()
{
  static CXMLMachineFile* file = [] {
    auto* f = new CXMLMachineFile();
    f->NewDocument();
    f->CreateHeader(XMLMachine{});
    XMLGPS record;
    record.Name = L"Fuzz";
    f->CreateRecord(record);
    return f;
  }();
  return *file;
}

inline FuzzGPS& FuzzReceiver()
{
  static FuzzGPS* gps = new FuzzGPS(L"Fuzz", FuzzMachineFile(), nullptr);
  return *gps;
}

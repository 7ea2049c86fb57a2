// Fuzz target for the machine file: any bytes are read as a machine file (UTF-8), the first
// machine is selected and every record kind is extracted, the keyed kinds also by their key; the
// display, navigation and as-built records read are then written back over the stored ones with
// their modify operations. Nothing may fault, whatever the file holds. The writer's version the
// header names agrees with the strict "name: x.y.z (host)" form wherever that form parses.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/machinefile_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus pemrin_tests` leaves in
// corpus/pemrin-machinefile (`rigvane_tests` leaves the snow groomer's fixture and written files
// there too).
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "pemrin/machinefile/CreatedByVersion.h"
#include "platform/base/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Reads the first two records of a kind by position.
template <class R> R ReadTwo(CXMLMachineFile& file)
{
  R first;
  file.ExtractRecord(first, 0);
  R second;
  file.ExtractRecord(second, 1);
  return first;
}

// Reads the first two records of a kind, writes the first back over the stored one at index 1 and
// then at index 0 (creating or rebuilding it there), and removes one.
template <class R> void ReadModifyRemove(CXMLMachineFile& file)
{
  R record = ReadTwo<R>(file);
  file.ModifyRecord(record, true, 1);
  file.ModifyRecord(record, true, 0);
  file.RemoveRecord(record, 1);
}

// Reads the controller, transition and control-box records and writes them back over the stored
// ones, then removes one of each.
void ControllerRecords(CXMLMachineFile& file)
{
  ReadModifyRemove<XMLDesignTransitions>(file);
  ReadModifyRemove<XMLTransitionError>(file);
  ReadModifyRemove<XMLMultipliers>(file);
  ReadModifyRemove<XMLReverseSwitch>(file);
  ReadModifyRemove<XMLDostrelPID>(file);
  ReadModifyRemove<XMLDostrelTervascLPS>(file);
  ReadModifyRemove<XMLVendrak>(file);
  ReadModifyRemove<XMLJDID>(file);
  ReadModifyRemove<XMLVodozori>(file);
  XMLDostrelPlus1 box;
  box.Valves.resize(3);
  file.ExtractRecord(box);
  file.ModifyRecord(box, true);
  file.RemoveRecord(box);
  ReadModifyRemove<XMLSNet>(file);
  ReadModifyRemove<XMLNavitronic>(file);
  ReadModifyRemove<XMLVerevedod>(file);
  ReadModifyRemove<XMLTiltRotatorControl>(file);
  ReadModifyRemove<XMLRoadtec>(file);
  ReadModifyRemove<XMLVermeer>(file);
  ReadModifyRemove<XMLKordel>(file);
  ReadModifyRemove<XMLParkBully>(file);
  ReadModifyRemove<XMLVolvo>(file);
  ReadModifyRemove<XMLTesmec>(file);
  ReadModifyRemove<XMLTrencor>(file);
  ReadModifyRemove<XMLWirtgenPLC>(file);
  ReadModifyRemove<XMLGandZ>(file);
  ReadModifyRemove<XMLMillerFormless>(file);
  ReadModifyRemove<XMLPowerCurber>(file);
  ReadModifyRemove<XMLPowerPaver>(file);
  ReadModifyRemove<XMLWirtgenSP>(file);
  ReadModifyRemove<XMLGomacoGPlus>(file);
  XMLRazoriv razoriv = ReadTwo<XMLRazoriv>(file);
  file.ModifyRecord(razoriv, 1);
  file.ModifyRecord(razoriv);
  XMLAsciiIO ascii = ReadTwo<XMLAsciiIO>(file);
  file.ModifyRecord(ascii);
  file.RemoveRecord(ascii);
  file.RemoveRecord(razoriv);
  XMLVurmel vurmel;
  XMLControlInterface any = ReadTwo<XMLControlInterface>(file);
  vurmel.Type = any.Type;
  file.ExtractRecord(vurmel, 0);
  file.ModifyRecord(vurmel, true, 1);
  file.RemoveRecord(vurmel);
  file.RemoveRecord(any);
}

void CheckVersion(const CString& createdBy)
{
  int major = -1;
  int minor = -1;
  int build = -1;
  const bool strict = ParseCreatedByVersion(createdBy, major, minor, build);
  int named = -1;
  const bool found = CreatedByMajorVersion(createdBy, named);
  if ((strict && (!found || named != major)) || (found && named < 0))
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CXMLMachineFile file;
  if (!file.ReadFromString(platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size))))
    return 0;
  XMLMachine header;
  file.ExtractHeader(header, 0);
  CheckVersion(header.CreatedBy);

  ReadTwo<XMLComms>(file);
  ReadTwo<XMLSerialConnection>(file);
  ReadTwo<XMLIPModem>(file);
  XMLPositionSensor sensor = ReadTwo<XMLPositionSensor>(file);
  ReadTwo<XMLGNSSAntenna>(file);
  ReadTwo<XMLTarvello>(file);
  XMLpzGPS gains;
  file.ExtractRecord(sensor.Name, gains);
  XMLSorvik sorvik;
  file.ExtractRecord(sensor.Name, sorvik);
  ReadTwo<XMLOffset3D>(file);
  ReadTwo<XMLOffset2D>(file);
  ReadTwo<XMLTiltOffset>(file);
  ReadTwo<BladeWearAdjustment2D>(file);
  ReadTwo<XMLVehicleDimensions>(file);
  ReadTwo<XMLRangePoleDimensions>(file);
  ReadTwo<XMLPaverScreed>(file);
  ReadTwo<XMLPayload>(file);
  ReadTwo<XMLAgScraper>(file);
  ReadTwo<XMLImplement>(file);
  ReadTwo<XMLRoadFeature>(file);
  ReadTwo<XMLGradeSetPoint>(file);
  XMLPaver paver = ReadTwo<XMLPaver>(file);
  XMLCurber curber = ReadTwo<XMLCurber>(file);
  XMLMold mold = ReadTwo<XMLMold>(file);
  XMLPropulsion propulsion = ReadTwo<XMLPropulsion>(file);
  XMLDumpTruck truck = ReadTwo<XMLDumpTruck>(file);
  XMLMastlessDozer dozer = ReadTwo<XMLMastlessDozer>(file);
  XMLExcavator excavator = ReadTwo<XMLExcavator>(file);
  XMLExcavatorAttachment attachment = ReadTwo<XMLExcavatorAttachment>(file);
  XMLDrill drill = ReadTwo<XMLDrill>(file);
  XMLDrillHead head = ReadTwo<XMLDrillHead>(file);
  XMLWheelLoader loader = ReadTwo<XMLWheelLoader>(file);
  XMLWheelLoaderBucket bucket = ReadTwo<XMLWheelLoaderBucket>(file);
  XMLCrane crane = ReadTwo<XMLCrane>(file);
  XMLTrencher trencher = ReadTwo<XMLTrencher>(file);
  XMLSnowGroomer groomer = ReadTwo<XMLSnowGroomer>(file);
  XMLRotaryMixer mixer = ReadTwo<XMLRotaryMixer>(file);
  XMLCustomMachine custom = ReadTwo<XMLCustomMachine>(file);
  CXMLMachineFile::CalculateExcavatorAttachmentAngle(excavator, attachment, 0.5, -0.25);
  CXMLMachineFile::CalculateDrillHeadAngle(drill, head, 0.5, 0.0);

  XMLLightBar bar = ReadTwo<XMLLightBar>(file);
  XMLLightBar byId;
  byId.ID = bar.ID.IsEmpty() ? CString(L"R") : bar.ID;
  file.ExtractRecord(byId);
  XMLAudibleGuidance tones = ReadTwo<XMLAudibleGuidance>(file);
  XMLGradeIndicator indicator = ReadTwo<XMLGradeIndicator>(file);
  XMLSteeringButton steering = ReadTwo<XMLSteeringButton>(file);
  XMLColor color = ReadTwo<XMLColor>(file);
  XMLNavigation navigation = ReadTwo<XMLNavigation>(file);
  ReadTwo<XMLPolygon2D>(file);
  XMLPolygonDrawing drawing;
  for (int view = 0; view < 4; ++view) {
    drawing.View = view;
    file.ExtractRecord(drawing);
  }
  AsBuiltUpdateParameters asBuilt;
  file.ExtractRecord(asBuilt);

  // Receivers and mounted sensors: by position, by name and type, by mount point.
  XMLGPS gps = ReadTwo<XMLGPS>(file);
  XMLGPS byName;
  byName.Name = gps.Name.IsEmpty() ? CString(L"Body") : gps.Name;
  file.ExtractRecord(byName);
  XMLTotalStation station;
  station.Type = L"TotalStation";
  file.ExtractRecord(station, 1);
  XMLKorvelmMC home;
  file.ExtractRecord(station.Name, home);
  ReadTwo<XMLFenmarl>(file);
  XMLGNSSRadio radio = ReadTwo<XMLGNSSRadio>(file);
  XMLTervascLPS longLink = ReadTwo<XMLTervascLPS>(file);
  XMLInclinometer inclinometer = ReadTwo<XMLInclinometer>(file);
  file.ExtractRecord(inclinometer);
  ReadTwo<XMLDistanceSensor>(file);
  ReadTwo<XMLRotationSensor>(file);
  XMLAPSSensors tiltSensors = ReadTwo<XMLAPSSensors>(file);
  XMLSlopeSensor slope = ReadTwo<XMLSlopeSensor>(file);
  file.ExtractRecord(slope);
  ReadTwo<XMLTnrCompass>(file);
  ReadTwo<XMLImuCompass>(file);
  XMLHobrisk laser = ReadTwo<XMLHobrisk>(file);

  file.ModifyRecord(byId, true);
  file.ModifyRecord(tones, true);
  file.ModifyRecord(indicator, true);
  file.ModifyRecord(steering, true);
  file.ModifyRecord(color, true);
  file.ModifyRecord(navigation, true);
  file.ModifyRecord(drawing);
  file.ModifyRecord(asBuilt);
  file.ModifyRecord(gps);
  file.ModifyRecord(station, true);
  file.ModifyRecord(station.Name, home);
  file.ModifyRecord(radio);
  file.ModifyRecord(longLink, true);
  file.ModifyRecord(inclinometer, true);
  file.ModifyRecord(tiltSensors, true);
  file.ModifyRecord(slope);
  file.ModifyRecord(laser, true);
  // The body records read are written back over the stored ones (list members first, then the
  // bodies that rewrite their lists).
  file.ModifyRecord(mold, true);
  file.ModifyRecord(attachment, true);
  file.ModifyRecord(head, true);
  file.ModifyRecord(bucket, true);
  file.ModifyRecord(paver, true);
  file.ModifyRecord(curber, true);
  file.ModifyRecord(propulsion, true);
  file.ModifyRecord(truck, true);
  file.ModifyRecord(dozer, true);
  file.ModifyRecord(excavator, true);
  file.ModifyRecord(drill, true);
  file.ModifyRecord(loader, true);
  file.ModifyRecord(crane, true);
  file.ModifyRecord(trencher, false);
  file.ModifyRecord(groomer, true);
  file.ModifyRecord(mixer, true);
  file.ModifyRecord(custom);
  file.RemoveRecord(bar);
  file.RemoveRecord(station);
  file.RemoveRecord(slope);
  ControllerRecords(file);
  return 0;
}

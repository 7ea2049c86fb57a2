// CXMLMachineFile: the machine file, the XML document in which every machine configuration is
// kept. Its root "HalvexMachinery" holds one "Machine" element per machine (attribute "name");
// below it stand the machine's header values and its records.
//
// Calling order: NewDocument (or ReadFromFile), then CreateHeader for a new file or
// ExtractHeader for an existing one (this selects the current machine element), then records,
// then ModifyHeader when the header changed, then WriteToFile.
//
// Records. Every record kind has four overloaded operations:
//   CreateRecord(record, parent)            appends a new record element as the parent's last child
//   ExtractRecord(record, index, parent)    reads the index-th record element (some kinds: by key)
//   ModifyRecord(record, [create,] index, parent)
//                                           rewrites the stored record in place; with `create`, a
//                                           missing record is created and one that cannot be
//                                           rewritten (at index 0) is removed and written anew
//   RemoveRecord(record, index, parent)     detaches one record element
// An empty `parent` means the current machine element, or the root when there is none. Every
// operation returns false on failure and leaves a text in LastError(); a success does not clear
// it and nothing is rolled back. To store a record whatever the file holds, call ModifyRecord at
// index 0 and, when it fails, RemoveRecord at index 0 until it fails, then CreateRecord.
//
// Copies of a machine file share one DOM document and the current machine element; they are used
// from one thread at a time.
#pragma once

#include "pemrin/XMLBaseFile.h"
#include "pemrin/machinefile/ControllerPolicy.h"
#include "pemrin/machinefile/RecordRemoval.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLGuidanceRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLNavigationRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/machinefile/XMLTransitionRecords.h"

#include <functional>

class AsBuiltUpdateParameters;

class CXMLMachineFile : public CXMLBaseFile {
public:
  CXMLMachineFile();
  // Shares the other file's document and current machine element; null gives an empty file.
  explicit CXMLMachineFile(const CXMLMachineFile* other);
  CXMLMachineFile(const CXMLMachineFile& other);
  CXMLMachineFile& operator=(const CXMLMachineFile& other);
  ~CXMLMachineFile() override;

  // ---- document and header ----
  // An empty document: the declaration and the empty root "HalvexMachinery".
  bool NewDocument();
  // Replaces the machines of the document by one new machine written from the header and makes it
  // the current machine element.
  bool CreateHeader(const XMLMachine& header);
  // Selects the index-th machine and reads its name and header.
  bool ExtractHeader(XMLMachine& header, int index);
  // With `byName` and a name in the header, selects the first machine of that name (exact case);
  // otherwise as index 0.
  bool ExtractHeader(XMLMachine& header, bool byName);
  bool ModifyHeader(const XMLMachine& header, int index);
  bool ModifyHeader(const XMLMachine& header, bool byName);
  // Renames the machine called `oldName` to the header's name and rewrites its header; an empty
  // old name works on machine 0.
  bool ModifyHeader(const XMLMachine& header, const CString& oldName);
  bool ModifyHeader(const XMLMachine& header, const wchar_t* oldName)
  {
    return ModifyHeader(header, CString(oldName));
  }
  // Removes the first machine whose name equals `name`.
  bool RemoveMachine(const CString& name);
  // The texts of every node the XPath expression selects from the root, joined.
  CString SelectTextNodes(const CString& xpath);

  // The header values below the current machine element.
  bool ExtractMachineParameters(XMLMachine& header);
  bool ModifyMachineParameters(const XMLMachine& header);

  // ---- single values below the current machine element ----
  bool CreateStringElement(const CString& name, const CString& value);
  bool CreateIntElement(const CString& name, int value);
  bool CreateDWORDElement(const CString& name, DWORD value);
  bool CreateDoubleElement(const CString& name, double value);
  bool CreateboolElement(const CString& name, bool value);
  bool ExtractStringElement(const CString& name, CString& value, int index = 0);
  bool ExtractIntElement(const CString& name, int& value, int index = 0);
  bool ExtractDWORDElement(const CString& name, DWORD& value, int index = 0);
  bool ExtractDoubleElement(const CString& name, double& value, int index = 0);
  bool ExtractboolElement(const CString& name, bool& value, int index = 0);
  // A failed in-place change with `replace` removes every element of the name from `index` on and
  // appends a new one.
  bool ModifyStringElement(const CString& name, const CString& value, bool replace, int index = 0);
  bool ModifyIntElement(const CString& name, int value, bool replace, int index = 0);
  bool ModifyDWORDElement(const CString& name, DWORD value, bool replace, int index = 0);
  bool ModifyDoubleElement(const CString& name, double value, bool replace, int index = 0);
  bool ModifyboolElement(const CString& name, bool value, bool replace, int index = 0);
  bool RemoveElement(const CString& name, int index);
  bool RemoveElement(IXMLDOMNodePtr node, const CString& name, int index);

  // ---- connection and position-sensor records ----
  bool CreateRecord(const XMLComms& record, IXMLDOMNodePtr parent = nullptr);
  // Reads the connection children of `parent` itself; the index is not used.
  bool ExtractRecord(XMLComms& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLComms& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLComms& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLSerialConnection& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLSerialConnection& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLSerialConnection& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLSerialConnection& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLIPModem& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLIPModem& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLIPModem& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLIPModem& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // At index 0 a sensor is found by its name, else by its type, else the first one.
  bool CreateRecord(const XMLPositionSensor& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLPositionSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  // Rewrites only the sensor's "Type".
  bool ModifyRecord(const XMLPositionSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLPositionSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  // Gives the sensor now called `presentName` the record's name.
  bool ModifySensorName(const XMLPositionSensor& record, const CString& presentName, int index = 0,
                        IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLGNSSAntenna& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLGNSSAntenna& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLGNSSAntenna& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLGNSSAntenna& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // The pzGPS values stand in a "pzGPS" position sensor element, passed as `parent`. The forms
  // with a sensor name find that sensor first (by name at index 0, else the index-th pzGPS sensor).
  bool CreateRecord(const XMLpzGPS& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLpzGPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLpzGPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLpzGPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(CString sensorName, XMLpzGPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(CString sensorName, const XMLpzGPS& record, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(CString sensorName, const XMLpzGPS& record, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLSorvik& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLSorvik& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLSorvik& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLSorvik& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(CString sensorName, XMLSorvik& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(CString sensorName, const XMLSorvik& record, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(CString sensorName, const XMLSorvik& record, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLTarvello& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTarvello& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTarvello& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTarvello& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- sensors mounted on machine parts ----
  // An inclinometer is found by its "MountedOn" at index 0 with the mount point set, else by
  // position. Without a "Config" element its reader keeps the record's configuration items.
  bool CreateRecord(const XMLInclinometer& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLInclinometer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLInclinometer& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLInclinometer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLDistanceSensor& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLDistanceSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLDistanceSensor& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLDistanceSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLRotationSensor& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLRotationSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLRotationSensor& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLRotationSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // A tilt sensor normally stands in the "APSSensors" element of the set, passed as `parent`.
  bool CreateRecord(const XMLAPSTiltSensor& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLAPSTiltSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLAPSTiltSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLAPSTiltSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // The set reads its tilt sensors until one cannot be read (true also for none); a modify
  // replaces every stored tilt sensor of the set by the list.
  bool CreateRecord(const XMLAPSSensors& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLAPSSensors& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLAPSSensors& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLAPSSensors& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // At index 0 a slope sensor is found by the first match of its name, axis and mount point (a
  // mount point "Any" takes no part); the extract, modify and remove searches differ slightly.
  bool CreateRecord(const XMLSlopeSensor& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLSlopeSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLSlopeSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLSlopeSensor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLTnrCompass& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTnrCompass& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTnrCompass& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTnrCompass& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLImuCompass& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLImuCompass& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLImuCompass& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLImuCompass& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLHobrisk& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLHobrisk& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLHobrisk& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLHobrisk& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- receivers ----
  // The correction radio: its GSM children are written only with a modem number, its UDP children
  // only with a UDP COM port above 0, its base-station children only with an index of 0 or more.
  bool CreateRecord(const XMLGNSSRadio& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLGNSSRadio& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLGNSSRadio& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLGNSSRadio& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // A GNSS receiver or a total station is found at index 0 by its name (and its type when set),
  // otherwise as the index-th position sensor of its type; both empty is an error.
  bool CreateRecord(const XMLGPS& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLGPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLGPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  // At index 0 with a name, the first sensor of that name and type; otherwise the index-th
  // position sensor of any type.
  bool RemoveRecord(const XMLGPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLTotalStation& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTotalStation& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTotalStation& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  // An empty type removes a sensor of type "TotalStation", the type it is written with.
  bool RemoveRecord(const XMLTotalStation& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // "HomeH" and "HomeV" stand in the total station's element, passed as `parent`; the forms with
  // a sensor name find that "TotalStation" sensor first.
  bool CreateRecord(const XMLKorvelmMC& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLKorvelmMC& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLKorvelmMC& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLKorvelmMC& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(CString sensorName, XMLKorvelmMC& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(CString sensorName, const XMLKorvelmMC& record, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(CString sensorName, const XMLKorvelmMC& record, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);

  // Found at index 0 by its name among the "Fenmarl" sensors, else as the index-th of them.
  bool CreateRecord(const XMLFenmarl& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLFenmarl& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLFenmarl& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLFenmarl& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Older files keep the long-link settings in the index-th "Paver" or, failing that, "Curber"
  // element; the reader takes them from there (in a curber under the older rate names), the
  // modify never does.
  bool CreateRecord(const XMLTervascLPS& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTervascLPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTervascLPS& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTervascLPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- geometry, offset and load records ----
  // Named kinds (points of interest, 2D and tilt offsets, blade wear): at index 0 with a name set,
  // the first element of that name; otherwise the index-th element.
  bool CreateRecord(const XMLOffset3D& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLOffset3D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLOffset3D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLOffset3D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLOffset2D& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLOffset2D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLOffset2D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLOffset2D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLTiltOffset& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTiltOffset& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTiltOffset& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTiltOffset& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const BladeWearAdjustment2D& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(BladeWearAdjustment2D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const BladeWearAdjustment2D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const BladeWearAdjustment2D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLVehicleDimensions& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLVehicleDimensions& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLVehicleDimensions& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLVehicleDimensions& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLRangePoleDimensions& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLRangePoleDimensions& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLRangePoleDimensions& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLRangePoleDimensions& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLPaverScreed& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLPaverScreed& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLPaverScreed& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLPaverScreed& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLPayload& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLPayload& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLPayload& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLPayload& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLAgScraper& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLAgScraper& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLAgScraper& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLAgScraper& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- implement, road feature and grade set point ----
  // An implement is found by its name whenever the name is set (the index is then not used).
  bool CreateRecord(const XMLImplement& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLImplement& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLImplement& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLImplement& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLRoadFeature& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLRoadFeature& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLRoadFeature& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLRoadFeature& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLGradeSetPoint& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLGradeSetPoint& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLGradeSetPoint& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLGradeSetPoint& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- machine bodies without bus sensors ----
  // The paver's screeds and the curber's molds stand inside their element, keyed by name; a
  // modify rewrites the scalars in place and writes the sonic offsets, screeds or molds anew.
  bool CreateRecord(const XMLPaver& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLPaver& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLPaver& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLPaver& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLCurber& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLCurber& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLCurber& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLCurber& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // A mold that cannot be rewritten (create flag, index 0) is replaced alone; the other molds stay.
  bool CreateRecord(const XMLMold& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLMold& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLMold& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLMold& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLPropulsion& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLPropulsion& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLPropulsion& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLPropulsion& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Reading or rewriting a haul truck removes the older "HaulList" elements inside it.
  bool CreateRecord(const XMLDumpTruck& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLDumpTruck& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLDumpTruck& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLDumpTruck& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  // Removes the index-th "HaulList" element; its fields are not used.
  bool RemoveRecord(const XMLHaulItem& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLMastlessDozer& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLMastlessDozer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLMastlessDozer& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLMastlessDozer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- machine bodies measured by bus sensors ----
  // The nested inclinometers are found by their mount points; files that hold only the older bus
  // node id ("BodySensorID" and the like) read it into the inclinometer's node id, with the serial
  // number 4294967295, and are never written so.
  // The excavator's attachments, the drill's heads and the wheel loader's buckets stand beside
  // their body element; a modify writes the list anew, and an attachment, head or bucket that
  // cannot be rewritten (create flag, index 0) is replaced alone.
  bool CreateRecord(const XMLExcavator& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLExcavator& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLExcavator& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLExcavator& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLExcavatorAttachment& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLExcavatorAttachment& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLExcavatorAttachment& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLExcavatorAttachment& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLDrill& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLDrill& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLDrill& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLDrill& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLDrillHead& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLDrillHead& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLDrillHead& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLDrillHead& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLWheelLoader& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLWheelLoader& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLWheelLoader& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLWheelLoader& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // A bucket's tilt sensor is required only for a tilting bucket (bit 0 of "Flags").
  bool CreateRecord(const XMLWheelLoaderBucket& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLWheelLoaderBucket& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLWheelLoaderBucket& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLWheelLoaderBucket& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Older "Screed" elements inside a crane read as payloads; a modify writes "Payload" elements only.
  // A modify that finds no crane at the index creates one, with or without the create flag.
  bool CreateRecord(const XMLCrane& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLCrane& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLCrane& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLCrane& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // A modify that finds no trencher at the index replaces every trencher by this one.
  bool CreateRecord(const XMLTrencher& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTrencher& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTrencher& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTrencher& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLSnowGroomer& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLSnowGroomer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLSnowGroomer& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLSnowGroomer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLRotaryMixer& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLRotaryMixer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLRotaryMixer& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLRotaryMixer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // The custom machine's modify has no create flag and never rebuilds.
  bool CreateRecord(const XMLCustomMachine& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLCustomMachine& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLCustomMachine& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLCustomMachine& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // The pitch angle (radians) of an excavator attachment from the roll-compensated pitches of the
  // bucket and stick sensors, through the bucket linkage when the bucket sensor sits on it.
  static double CalculateExcavatorAttachmentAngle(const XMLExcavator& excavator,
                                                  const XMLExcavatorAttachment& attachment,
                                                  double bucketSensorPitch, double stickSensorPitch);
  // The pitch angle (radians) of a drill head from its sensor's pitch; the last argument is not used.
  static double CalculateDrillHeadAngle(const XMLDrill& drill, const XMLDrillHead& head, double headSensorPitch,
                                        double unused);

  // ---- guidance displays and sounds ----
  // A light bar is found by its "ID" at index 0 with the identifier set, else by position; a
  // missing 2D extent or deadband reads as the 3D one.
  bool CreateRecord(const XMLLightBar& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLLightBar& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLLightBar& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLLightBar& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLAudibleGuidance& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLAudibleGuidance& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLAudibleGuidance& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLAudibleGuidance& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // The modify repairs a later child ("SetPointArrowsSteeringEnabled", "InvertColors",
  // "SetPointSteeringIncrement", "ArrowStyle") that holds no text by replacing it at the end of
  // the record, and ends there.
  bool CreateRecord(const XMLGradeIndicator& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLGradeIndicator& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLGradeIndicator& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLGradeIndicator& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLSteeringButton& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLSteeringButton& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLSteeringButton& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLSteeringButton& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Element "BodyColor": the machine's body colour, or a polygon's colour under its element.
  bool CreateRecord(const XMLColor& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLColor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLColor& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLColor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- navigation and drawn polygons ----
  // The road feature followed is the "RoadFeature" element inside "Navigation"; every child and
  // the feature are required.
  bool CreateRecord(const XMLNavigation& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLNavigation& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLNavigation& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLNavigation& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // A polygon reads true when its colour was read; its points are the pairs of its i-th "X" and
  // i-th "Y" up to the first missing one.
  bool CreateRecord(const XMLPolygon2D& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLPolygon2D& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // A drawing is found by its "View" among the first three "PolygonDrawing" elements (the index is
  // not used); a modify removes it and writes it anew at the end of the parent.
  bool CreateRecord(const XMLPolygonDrawing& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLPolygonDrawing& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLPolygonDrawing& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLPolygonDrawing& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- design transitions ----
  // The switching thresholds; the three target-point values are optional on reading.
  bool CreateRecord(const XMLDesignTransitions& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLDesignTransitions& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLDesignTransitions& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLDesignTransitions& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Every child of a transition error is required on reading.
  bool CreateRecord(const XMLTransitionError& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTransitionError& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTransitionError& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTransitionError& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- controller settings ----
  // Multipliers stand in the "ControlInterface" element of the controller that holds them; a
  // modify replaces a gain child that cannot be rewritten by a fresh one.
  bool CreateRecord(const XMLMultipliers& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLMultipliers& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLMultipliers& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLMultipliers& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // "ComPort" is written only for a port above 0; a modify removes it for a port of 0 or below.
  bool CreateRecord(const XMLReverseSwitch& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLReverseSwitch& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLReverseSwitch& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLReverseSwitch& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // The removal always takes the first "Dostrel-PID" element.
  bool CreateRecord(const XMLDostrelPID& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLDostrelPID& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLDostrelPID& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLDostrelPID& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Reads as many "VALVE" elements as the caller's list holds (the list is not resized).
  bool CreateRecord(const XMLDostrelPlus1& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLDostrelPlus1& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLDostrelPlus1& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLDostrelPlus1& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // One valve output under its "Dostrel-PLUS1" element (the parent). A valve that cannot be
  // rewritten is rebuilt in its place; the removal always takes the first "VALVE".
  bool CreateRecord(const XMLDostrelPlus1::ValveParameters& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLDostrelPlus1::ValveParameters& record, int index = 0,
                     IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLDostrelPlus1::ValveParameters& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLDostrelPlus1::ValveParameters& record, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);

  // Element "DOSTREL-TERVASC-LPS"; the removal always takes the first one.
  bool CreateRecord(const XMLDostrelTervascLPS& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLDostrelTervascLPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLDostrelTervascLPS& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLDostrelTervascLPS& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLVendrak& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLVendrak& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLVendrak& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLVendrak& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Element "VAVO".
  bool CreateRecord(const XMLJDID& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLJDID& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLJDID& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLJDID& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Element "KomatsuAdvanced"; its removal also takes the "Vodozori" element at that position.
  bool CreateRecord(const XMLVodozori& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLVodozori& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLVodozori& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLVodozori& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // ---- controller records ("ControlInterface" elements) ----
  // Found by their "Type" text from position `index` among all "ControlInterface" elements.
  // `XMLControlInterface` takes the index-th element whatever its type (its removal: the first of
  // the record's type at index 0).
  bool CreateRecord(const XMLControlInterface& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLControlInterface& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLControlInterface& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLSNet& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLSNet& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLSNet& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLSNet& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLNavitronic& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLNavitronic& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLNavitronic& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLNavitronic& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLVerevedod& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLVerevedod& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLVerevedod& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLVerevedod& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Found by the record's own `Type`; an empty `Type` finds nothing.
  bool CreateRecord(const XMLVurmel& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLVurmel& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLVurmel& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLVurmel& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLTiltRotatorControl& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTiltRotatorControl& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTiltRotatorControl& record, bool create, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTiltRotatorControl& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLRoadtec& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLRoadtec& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLRoadtec& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLRoadtec& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLVermeer& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLVermeer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLVermeer& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLVermeer& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // The calibration tables are read back entry by entry ("Index<key>", six numbers); malformed
  // entries are skipped. The "Last" valve values are written, never read.
  bool CreateRecord(const XMLRazoriv& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLRazoriv& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLRazoriv& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLRazoriv& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // An empty differential-gain table is written as (0, 9999, 0); the older default table of two
  // ranges reads back as that one range.
  bool CreateRecord(const XMLKordel& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLKordel& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLKordel& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLKordel& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLAsciiIO& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLAsciiIO& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLAsciiIO& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLAsciiIO& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLParkBully& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLParkBully& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLParkBully& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLParkBully& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLVolvo& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLVolvo& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLVolvo& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLVolvo& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLTesmec& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTesmec& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTesmec& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTesmec& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLTrencor& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTrencor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTrencor& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTrencor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  // Paving and curbing controllers: a modify that must create or rebuild does so below the
  // current machine element, whatever parent was passed.
#define MF_PAVING_CONTROLLER(R)                                                                              \
  bool CreateRecord(const R& record, IXMLDOMNodePtr parent = nullptr);                                       \
  bool ExtractRecord(R& record, int index = 0, IXMLDOMNodePtr parent = nullptr);                             \
  bool ModifyRecord(const R& record, bool create, int index = 0, IXMLDOMNodePtr parent = nullptr);           \
  bool RemoveRecord(const R& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  MF_PAVING_CONTROLLER(XMLWirtgenPLC)
  MF_PAVING_CONTROLLER(XMLGandZ)
  MF_PAVING_CONTROLLER(XMLMillerFormless)
  MF_PAVING_CONTROLLER(XMLPowerCurber)
  MF_PAVING_CONTROLLER(XMLPowerPaver)
  // "HalfTrackLength" is written, never read back.
  MF_PAVING_CONTROLLER(XMLWirtgenSP)
  MF_PAVING_CONTROLLER(XMLGomacoGPlus)
#undef MF_PAVING_CONTROLLER

  // ---- as-built update parameters ----
  // One "AsBuiltUpdateParameters" element below the current machine element, written with its
  // explanatory comments and example configuration. Every failure leaves a text that begins with
  // "CreateRecord(AsBuiltUpdateParameters): ", "ExtractRecord(AsBuiltUpdateParameters): " or
  // "RemoveRecord(AsBuiltUpdateParameters): ". A failed extract leaves the set unchanged.
  bool CreateRecord(const AsBuiltUpdateParameters& record);
  bool ExtractRecord(AsBuiltUpdateParameters& record);
  // Writes this set in the place of the first stored one (removing any others), or appends it.
  bool ModifyRecord(const AsBuiltUpdateParameters& record);
  // Removes every "AsBuiltUpdateParameters" element of the machine; true also when there is none.
  bool RemoveRecord(const AsBuiltUpdateParameters& record);

protected:
  // Machine files hold the sensors' passwords in clear, as the format requires: owner only.
  unsigned FileMode() const override
  {
    return 0600;
  }

  // The "ProductVersion" text of this library's version information; empty when unavailable.
  CString DllVersion();
  static bool CheckBaudRate(DWORD rate);

  static CString HeadingOverrideToString(MachineHeadingOverride value);
  static CString NavigationModeToString(NAVIGATION_MODE value);
  static CString NavigationElevationModeToString(NAVIGATION_ELEVATION_MODE value);
  static MachineHeadingOverride StringToHeadingOverride(const CString& text);
  static NAVIGATION_MODE StringToNavigationMode(const CString& text);
  static NAVIGATION_ELEVATION_MODE StringToNavigationElevationMode(const CString& text);
  // Connection-type prefix tests (case-sensitive leading characters).
  static bool IsSerialConnection(const CString& type);
  static bool IsTCPConnection(const CString& type);
  static bool IsUDPConnection(const CString& type);
  static bool IsLRBluetoothConnection(const CString& type);

  // ---- shared record steps ----
  // The given parent, else the current machine element, else the root element.
  IXMLDOMNodePtr ResolveParent(const IXMLDOMNodePtr& parent) const;
  // Checks the document (create label) and appends the record element under the resolved parent.
  bool BeginCreate(const IXMLDOMNodePtr& parent, const CString& element, const CString& label,
                   IXMLDOMNodePtr& node);
  // Checks the document (label) and finds the index-th record element under the resolved parent.
  bool FindRecord(const IXMLDOMNodePtr& parent, const CString& element, const CString& label,
                  const CString& context, int index, IXMLDOMNodePtr& node);
  // The same for the kinds found by their "Name" child (see FindByKey).
  bool FindNamedRecord(const IXMLDOMNodePtr& parent, const CString& element, const CString& label,
                       const CString& name, const CString& context, int index, IXMLDOMNodePtr& node);
  // The same for the kinds found by another key child.
  bool FindKeyedRecord(const IXMLDOMNodePtr& parent, const CString& element, const CString& label,
                       const CString& keyChild, const CString& key, const CString& context, int index,
                       IXMLDOMNodePtr& node);
  // Under `scope` (already resolved): at index 0 with a key set, the first `element` whose
  // `keyChild` text equals the key; otherwise the index-th `element`.
  bool FindByKey(const IXMLDOMNodePtr& scope, const CString& element, const CString& keyChild,
                 const CString& key, const CString& context, int index, IXMLDOMNodePtr& node);
  // The first `element` under `scope` whose children match every (name, text) pair; `pairs` with
  // an empty list take the first element.
  bool FindMatching(const IXMLDOMNodePtr& scope, const CString& element,
                    const std::vector<std::pair<CString, CString>>& pairs, const CString& context,
                    IXMLDOMNodePtr& node);
  // The position sensor whose count among those of type `type` equals `index`, or at index 0 with
  // a name, the first sensor of that name and type.
  bool FindSensorOfType(const IXMLDOMNodePtr& scope, const CString& name, const CString& type, int index,
                        IXMLDOMNodePtr& node);
  // The receiver search under `scope`: at index 0 with a name, the first position sensor of that
  // name (and of that type when one is given); otherwise the index-th one of the type.
  bool FindReceiver(const IXMLDOMNodePtr& scope, const CString& name, const CString& type, int index,
                    IXMLDOMNodePtr& node);
  // Checks the document (label) and the key (an empty type serves only at index 0 with a name,
  // else `emptyKeyText` is the last error), then finds the receiver under the resolved parent.
  bool LocateReceiver(const wchar_t* label, const wchar_t* emptyKeyText, const CString& name,
                      const CString& type, int index, const IXMLDOMNodePtr& parent, IXMLDOMNodePtr& node);
  // The text of a child for a scan comparison: unchanged when the child cannot be read.
  void ReadKey(const IXMLDOMNodePtr& element, const CString& child, CString& text);

  // The type scan of the controller records: from position `index`, the first "ControlInterface"
  // element under `scope` whose "Type" is one of the rule's texts (context of the look-ups). A rule
  // with an empty text finds nothing.
  bool FindController(const IXMLDOMNodePtr& scope, const machinefile_removal::TypeRule& rule,
                      const CString& context, int index, IXMLDOMNodePtr& node);

  // Removal engine.
  bool RemoveByPosition(const machinefile_removal::Rule& rule, int index, const IXMLDOMNodePtr& parent);
  bool RemoveByKey(const machinefile_removal::Rule& rule, const CString& keyChild, const CString& key,
                   int index, const IXMLDOMNodePtr& parent);
  bool RemoveByType(const machinefile_removal::TypeRule& rule, int index, const IXMLDOMNodePtr& parent);
  bool RemoveByType(const CString& removeText, const CString& type, int index, const IXMLDOMNodePtr& parent);
  // Detaches `node` from `scope`; true.
  bool Detach(const IXMLDOMNodePtr& scope, const IXMLDOMNodePtr& node);
  // Removes every child of `node` named `name`.
  void RemoveAllChildren(const IXMLDOMNodePtr& node, const CString& name);

  // The rebuild of a ModifyRecord with the create flag: when `written` is false, `create` is set
  // and `index` is 0, removes the record at index 0 under `parent` until that fails and returns
  // the result of creating it anew there.
  template <class R>
  bool RebuildIfNeeded(bool written, bool create, int index, const R& record, const IXMLDOMNodePtr& parent)
  {
    if (written)
      return true;
    if (!create || index != 0)
      return false;
    while (RemoveRecord(record, 0, parent)) {
    }
    return CreateRecord(record, parent);
  }

  // ---- controller-record steps (machinefile/ControllerSupport.h) ----
  // Checks the document (create label), appends "ControlInterface" under the resolved parent
  // (`appendContext` names the append in its errors) and its "Type".
  bool BeginController(const IXMLDOMNodePtr& parent, const wchar_t* createLabel, const wchar_t* appendContext,
                       const CString& type, IXMLDOMNodePtr& node);
  // Checks the document (label) and runs the type scan under the resolved parent.
  bool FindControllerRecord(const IXMLDOMNodePtr& parent, const wchar_t* label,
                            const machinefile_removal::TypeRule& rule, const CString& context, int index,
                            IXMLDOMNodePtr& node);
  // Rewrites the listed children; only the required ones count towards the result.
  template <class R, class V> bool ModifyCounted(const IXMLDOMNodePtr& n, const R& r, V fields);
  // Rewrites a child; one that cannot be rewritten is removed (every child of its name) and
  // appended afresh, so that the fresh one is the one read back.
  template <class T> bool ModifyOrReplaceField(const IXMLDOMNodePtr& n, const CString& name, const T& v);
  template <class R, class V> bool ModifyOrReplaceFields(const IXMLDOMNodePtr& n, const R& r, V fields);
  // The end of a controller modify, `found` and `written` saying how the scan and the rewrite went.
  template <class R>
  bool EndControllerModify(const machinefile_controller::End& end, bool found, bool written, bool create,
                           int index, const R& record, const IXMLDOMNodePtr& parent);
  // The three operations of a controller of one "Type" whose children are all listed by `fields`
  // (the first type of `rule` is written).
  template <class R, class V>
  bool CreateTypedListed(const wchar_t* createLabel, const machinefile_removal::TypeRule& rule, const R& r,
                         V fields, const IXMLDOMNodePtr& parent);
  template <class R, class V>
  bool ExtractTypedListed(const wchar_t* label, const machinefile_removal::TypeRule& rule, R& r, V fields,
                          int index, const IXMLDOMNodePtr& parent);
  template <class R, class V>
  bool ModifyTypedListed(const wchar_t* label, const machinefile_removal::TypeRule& rule, const R& r,
                         V fields, const machinefile_controller::End& end, bool create, int index,
                         const IXMLDOMNodePtr& parent);

  // The controllers that hold a multipliers record after their listed children: written last,
  // read after the listed children, rewritten (with the create flag) between `before` and `after`.
  template <class R, class V>
  bool CreateWithMultipliers(const wchar_t* createLabel, const wchar_t* appendContext,
                             const machinefile_removal::TypeRule& rule, const R& r, V fields,
                             const IXMLDOMNodePtr& parent);
  template <class R, class V>
  bool ExtractWithMultipliers(const wchar_t* label, const machinefile_removal::TypeRule& rule, R& r, V fields,
                              int index, const IXMLDOMNodePtr& parent);
  template <class R, class V, class W>
  bool ModifyWithMultipliers(const wchar_t* label, const machinefile_removal::TypeRule& rule, const R& r,
                             V before, W after, const machinefile_controller::End& end, bool create,
                             int index, const IXMLDOMNodePtr& parent);

  // The rebuild of one member of a list of like elements (create flag, index 0): detaches only
  // the member `node` that could not be rewritten and creates the record anew at the parent's end,
  // so its siblings stay.
  template <class R>
  bool ReplaceIfNeeded(bool written, bool create, int index, const IXMLDOMNodePtr& node, const R& record,
                       const IXMLDOMNodePtr& parent)
  {
    if (written)
      return true;
    if (!create || index != 0)
      return false;
    Detach(ResolveParent(parent), node);
    return CreateRecord(record, parent);
  }

  // Typed child operations and field-list record steps (machinefile/RecordFields.h).
  template <class T> bool AppendField(const IXMLDOMNodePtr& n, const CString& name, const T& v);
  template <class T> bool ExtractField(const IXMLDOMNodePtr& n, const CString& name, T& v);
  template <class T> bool ModifyField(const IXMLDOMNodePtr& n, const CString& name, const T& v);
  // Rewrites the first child `name`; when it cannot be rewritten (it holds elements instead of
  // text), removes every child of that name and appends a fresh one, so that the fresh value is
  // the one read back. The result is that of the rewrite or of the append.
  template <class T> bool ReplaceField(const IXMLDOMNodePtr& n, const CString& name, const T& v);
  template <class R, class V> bool AppendFields(const IXMLDOMNodePtr& n, const R& r, V fields);
  template <class R, class V> bool ExtractFields(const IXMLDOMNodePtr& n, R& r, V fields);
  template <class R, class V> bool ModifyFields(const IXMLDOMNodePtr& n, const R& r, V fields);
  // The four operations of a record found by position whose children are all listed by `fields`.
  template <class R, class V>
  bool CreateListed(const machinefile_removal::Rule& kind, const wchar_t* createLabel, const R& r, V fields,
                    const IXMLDOMNodePtr& parent);
  template <class R, class V>
  bool ExtractListed(const machinefile_removal::Rule& kind, R& r, V fields, int index,
                     const IXMLDOMNodePtr& parent);
  template <class R, class V>
  bool ModifyListed(const machinefile_removal::Rule& kind, const R& r, V fields, bool create, int index,
                    const IXMLDOMNodePtr& parent);

  // Integers of narrow fields: written as int, read through an int cut to the field's width.
  template <class T> bool ExtractNarrow(const IXMLDOMNodePtr& node, const CString& name, T& field)
  {
    int value = 0;
    if (!ExtractXMLIntElement(node, name, value))
      return false;
    field = static_cast<T>(value);
    return true;
  }

  IXMLDOMNodePtr m_pMachineElement;

private:
  // The shared steps of the machine-body records (machinefile/BodyRecords.cpp and its kin).
  friend struct MachineBodySteps;
  bool LocateMachine(int index, const CString& context);
  // Makes the first machine whose "name" attribute equals `name` (exact case) the current machine
  // element; otherwise false, the last error naming `context` and the missing match.
  bool LocateMachineByName(const CString& name, const CString& context);
  bool MachineName(const IXMLDOMNodePtr& machine, CString& name);
  bool SetMachineName(const IXMLDOMNodePtr& machine, const CString& name);
  bool AppendHeaderChildren(const IXMLDOMNodePtr& machine, const XMLMachine& header);
  // ModifyMachineParameters steps: modify in place, else remove every element and append.
  template <class T> void ModifyOrReplace(const CString& name, const T& value);
  void RemoveAllElements(const CString& name);

  // Connection children (no element of their own).
  bool AppendBaudRates(const IXMLDOMNodePtr& node, const std::array<DWORD, 10>& rates);
  void ExtractBaudRates(const IXMLDOMNodePtr& node, std::array<DWORD, 10>& rates);
  bool RewriteBaudRates(const IXMLDOMNodePtr& node, const std::array<DWORD, 10>& rates);
  // The serial children that XMLComms and XMLSerialConnection write alike, from "ComPortNum" to the
  // baud-rate list.
  template <class R> bool AppendSerialSettings(const IXMLDOMNodePtr& node, const R& record);
  template <class R> bool ModifySerialSettings(const IXMLDOMNodePtr& node, const R& record);
  bool AppendIPModemServer(const IXMLDOMNodePtr& modem, const XMLIPModem::Server& server);
  bool AppendIPModemMountPoint(const IXMLDOMNodePtr& modem, const XMLIPModem::NTRIPMountPoint& point);
  bool AppendIPModemLists(const IXMLDOMNodePtr& modem, const XMLIPModem& record, bool servers);
  // The inclinometer's "Config" element with one "Item" per configuration entry.
  bool AppendInclinometerConfig(const IXMLDOMNodePtr& inclinometer, const XMLInclinometer& record);
  bool AppendTiltSensors(const IXMLDOMNodePtr& set, const XMLAPSSensors& record);
  bool AppendTransitionErrors(const IXMLDOMNodePtr& node, const XMLTervascLPS& record);
  // Under `scope`: the slope sensor that the record and index select; `axisAlone` lets a record
  // with only an axis match by it, and `contexts` holds the look-up context of each search rule.
  bool FindSlopeSensor(const IXMLDOMNodePtr& scope, const XMLSlopeSensor& record, int index, bool axisAlone,
                       const wchar_t* const* contexts, IXMLDOMNodePtr& node);
  // Checks the document (label) and finds the position sensor of type `type` that owns a record
  // of the by-sensor-name forms (see FindSensorOfType).
  bool FindOwningSensor(const CString& label, const wchar_t* type, const CString& sensorName, int index,
                        const IXMLDOMNodePtr& parent, IXMLDOMNodePtr& sensor);
  // The by-sensor-name forms of the records kept inside a position sensor ("pzGPS" or
  // "TotalStation"): the index chooses the sensor, which holds each element of the record once.
  template <class R>
  bool ExtractInSensor(const CString& label, const wchar_t* type, const CString& sensorName, R& r, int index,
                       const IXMLDOMNodePtr& parent);
  template <class R>
  bool ModifyInSensor(const CString& label, const wchar_t* type, const CString& sensorName, const R& r,
                      int index, const IXMLDOMNodePtr& parent);
  template <class R>
  bool RemoveInSensor(const CString& label, const wchar_t* type, const CString& sensorName, const R& r,
                      int index, const IXMLDOMNodePtr& parent);
  // The frame of the as-built members: the document and machine checks, then `body`; whatever
  // they throw becomes the last error after `prefix`, and false.
  template <class F> bool AsBuiltMember(const wchar_t* prefix, F&& body);
  // The first of the first three "PolygonDrawing" elements under `scope` whose "View" is `view`.
  bool FindPolygonDrawing(const IXMLDOMNodePtr& scope, int view, const CString& context,
                          IXMLDOMNodePtr& node);
  // The Razoriv calibration tables ("Index<index>" children of six numbers, in list order).
  bool AppendFOPDTTable(const IXMLDOMNodePtr& n, const wchar_t* element, const wchar_t* label,
                        const std::vector<FOPDTEntry>& table);
  void ExtractFOPDTTable(const IXMLDOMNodePtr& n, const wchar_t* element, std::vector<FOPDTEntry>& table);
  // One "DifferentialGain" element per entry.
  bool AppendDifferentialGains(const IXMLDOMNodePtr& n, const std::vector<DifferentialGainEntry>& entries);
  bool WriteNamedOffset3D(const XMLOffset3D& record, const IXMLDOMNodePtr& node);
  bool ReadImplement(const IXMLDOMNodePtr& implement, XMLImplement& record);
  bool ModifyImplementLists(const XMLImplement& record, const IXMLDOMNodePtr& implement,
                            const XMLImplement& stored, bool read);
  bool ModifyImplementScalars(const XMLImplement& record, const IXMLDOMNodePtr& implement);
};

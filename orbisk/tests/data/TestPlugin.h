// What the parser plug-in stand-in makes for the library to destroy: a dictionary with a
// described (and a displaced) code, a draw dictionary with a layer, settings with their owned
// objects, job and header information, and coded, drawn points of each kind in an object list.
#pragma once

class CHeaderInfo;
class CIEAlignment;
class CIEAlignmentPartsDictionary;
class CIEFindChainageReport;
class CIEParcel;
class CIERoadTemplatesDictionary;
class CIESurface;
class CIEDataDictionary;
class CIEDrawDictionary;
class CIEObject;
class CIEObjectList;
struct TIEJobInfo;
struct TIESettings;

struct TPluginObjects {
  CIEDataDictionary* dictionary;
  CIEDrawDictionary* layers;
  TIESettings* settings;
  TIEJobInfo* jobInfo;
  CHeaderInfo* header;
  CIEObjectList* list;
  CIEObject* points[3];
};

// A road as a plug-in reads it: templates (one displaced by another of its name), the parts
// dictionary with a horizontal, a vertical and a cross-section part, an alignment linking them,
// a chainage report, a surface, a parcel, and a polyline, a breakline and an arc.
struct TPluginRoad {
  CIERoadTemplatesDictionary* templates;
  CIEAlignmentPartsDictionary* parts;
  CIEAlignment* alignment;
  CIEFindChainageReport* report;
  CIESurface* surface;
  CIEParcel* parcel;
  CIEObject* linework[3];
};

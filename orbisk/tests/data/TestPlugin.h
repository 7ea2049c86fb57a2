// What the parser plug-in stand-in makes for the library to destroy: a dictionary with a
// described (and a displaced) code, a draw dictionary with a layer, settings with their owned
// objects, job and header information, and coded, drawn points of each kind in an object list.
#pragma once

class CHeaderInfo;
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

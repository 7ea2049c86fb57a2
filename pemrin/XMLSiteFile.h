// CXMLSiteFile: the per-user site-parameters file ("_params.xml", root "HalvexSiteParameters").
//
// Each record kind has four operations:
//   CreateRecord(record, parent)          appends a new element with all children
//   ExtractRecord(record, index, parent)  fills the record from the index-th element; true only when
//                                         the element and every required child were read; a missing
//                                         child leaves its field as the caller set it
//   ModifyRecord(record, index, parent)   rewrites the index-th element's children (a missing child is
//                                         appended); never creates the element itself
//   RemoveRecord(record, index, parent)   removes the index-th element with everything below it
// An empty `parent` means the root element. To write a record that may be missing, call
// ModifyRecord at index 0 and, when it returns false, RemoveRecord at index 0 and CreateRecord.
// The named kinds (XMLNEE, XMLColour, XMLComplexSlopeReference, XMLBTDeviceInfo) are found by their
// `Name` when the index is 0 and the name is not empty.
#pragma once

#include "pemrin/XMLBaseFile.h"
#include "pemrin/XMLSiteDataRecords.h"
#include "pemrin/XMLSiteRecords.h"
#include "pemrin/XMLUnits.h"

#include <functional>

class CXMLSiteFile : public CXMLBaseFile {
public:
  CXMLSiteFile() = default;
  // A site-file view over another file object's document.
  explicit CXMLSiteFile(const CXMLBaseFile* other) : CXMLBaseFile(other) {}
  CXMLSiteFile(const CXMLSiteFile& other) = default;
  CXMLSiteFile& operator=(const CXMLSiteFile& other) = default;
  ~CXMLSiteFile() override = default;

  // An empty site-parameters document; the changed flag is left as it was.
  bool NewDocument();

  // The per-user site-parameters file: the user's application-data folder, "Halvex", "Velmora",
  // "_params.xml". The folders are created when missing; empty when none can be made.
  static CString UserParametersPath();

  bool CreateRecord(const XMLSiteParameters& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLSiteParameters& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLSiteParameters& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLSiteParameters& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLComplexSlopeReference& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLComplexSlopeReference& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLComplexSlopeReference& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLComplexSlopeReference& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLBTDeviceInfo& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLBTDeviceInfo& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLBTDeviceInfo& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLBTDeviceInfo& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLTopoParameters& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLTopoParameters& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLTopoParameters& record, bool recreateOnFailure, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLTopoParameters& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLProject& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLProject& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLProject& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLProject& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLSiteMachineClient& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLSiteMachineClient& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLSiteMachineClient& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLSiteMachineClient& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLUnits& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLUnits& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLUnits& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLUnits& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLBaseStationData& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLBaseStationData& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLBaseStationData& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLBaseStationData& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLHoleParameters& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLHoleParameters& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLHoleParameters& record, bool recreateOnFailure, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLHoleParameters& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLWendloData& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLWendloData& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLWendloData& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLWendloData& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLNEE& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLNEE& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLNEE& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLNEE& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLColour& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLColour& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLColour& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLColour& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLFlags& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLFlags& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLFlags& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLFlags& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

private:
  IXMLDOMNodePtr ParentOrRoot(const IXMLDOMNodePtr& parent) const { return parent ? parent : m_pRoot; }
  // Appends the record element; without a document the create context's message and false.
  bool CreateRecordElement(const IXMLDOMNodePtr& parent, const CString& element, const CString& context,
                           IXMLDOMNodePtr& node);
  // Finds the index-th record element; without a document `kind` + ": No DOM Document open".
  bool FindRecord(const IXMLDOMNodePtr& parent, const CString& kind, const CString& element,
                  const CString& context, int index, IXMLDOMNodePtr& node);
  // The same for the named kinds: by `name` when the index is 0 and the name is not empty.
  bool FindNamedRecord(const IXMLDOMNodePtr& parent, const CString& element, const CString& name,
                       const CString& context, int index, IXMLDOMNodePtr& node);
  // Removes the record element; without a document "Remove <kind> Record: No DOM Document open".
  bool RemoveRecordElement(const IXMLDOMNodePtr& parent, const CString& kind, const CString& element,
                           const CString& name, int index);
  // Protected secrets: the element holds the secret encrypted for the current user.
  bool AppendProtected(const IXMLDOMNodePtr& node, const CString& name, const CString& secret);
  bool ExtractProtected(const IXMLDOMNodePtr& node, const CString& name, CString& secret);
  bool ModifyProtected(const IXMLDOMNodePtr& node, const CString& name, const CString& secret);
  // Removes every child of that name.
  void RemoveAllChildren(const IXMLDOMNodePtr& node, const CString& name);
  // Reads the records at index 0, 1 ... under `node` into `list` until one cannot be read.
  template <class R> void ExtractRecordList(std::vector<R>& list, const IXMLDOMNodePtr& node)
  {
    list.clear();
    for (R entry; ExtractRecord(entry, static_cast<int>(list.size()), node); entry = R())
      list.push_back(entry);
  }
  // Removes every record of the kind under `node` and writes `list` in its place; false when any
  // entry could not be written (the others still are).
  template <class R> bool RewriteRecordList(const std::vector<R>& list, const IXMLDOMNodePtr& node)
  {
    while (RemoveRecord(R(), 0, node))
      ;
    bool ok = true;
    for (const R& entry : list)
      ok &= CreateRecord(entry, node);
    return ok;
  }
  bool AppendLockedDialogCtrl(const IXMLDOMNodePtr& units, WORD dialog, const std::vector<DWORD>& ids);
  // A rewrite that failed at index 0 with `recreateOnFailure`: removes the record at index 0 of the
  // root until that fails and creates it anew there.
  template <class R> bool ModifyRecreating(bool written, bool recreateOnFailure, int index, const R& record)
  {
    if (written || !recreateOnFailure || index != 0)
      return written;
    while (RemoveRecord(record, 0, nullptr))
      ;
    return CreateRecord(record, nullptr);
  }
};

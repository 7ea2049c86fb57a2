// Every class of the object model created, cloned and destroyed through its base, and objects
// made in a parser plug-in destroyed here; the sanitizer build turns any leak, double release or
// mismatched allocation into a failure.
#include "orbisk/ieObjects/HeaderInfo.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEJobInfo.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEMessageBox.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IESettings.h"
#include "orbisk/tests/data/TestPlugin.h"

#include <gtest/gtest.h>

#include <new>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {
const Text kLong(L"a text long enough that it cannot live inside the string object itself");
} // namespace

TEST(IEOwnership, EveryClassIsMadeClonedAndDestroyedThroughItsBase)
{
  auto* layers = new CIEDrawDictionary;
  auto* layer = new CIELayer;
  layer->SetName(kLong);
  layer->SetNotes(kLong);
  for (const wchar_t* kind : {L"Point", L"Line", L"Area"}) {
    IIEDrawProperties* properties = CIELayer::CreateDrawPropertiesFromString(Text(kind));
    // The layer is given the original on the next line, so the clone must be independent of it to
    // be deleted here.
    IIEDrawProperties* clone = properties->clone();
    layer->SetDrawProperties(properties->GetType(), properties);
    delete clone; // through the interface
  }
  layers->AddLayer(layer);

  auto* dictionary = new CIEDataDictionary;
  auto* description = new CIECodeDescription(kLong);
  auto* attr = new CIEAttrDescription(kLong);
  attr->AddListValue(kLong);
  // Has the same name as attr, so the description is offered a duplicate and both objects must
  // still be freed exactly once.
  auto* attrCopy = new CIEAttrDescription(*attr);
  description->AddAttrDescription(attr);
  description->AddAttrDescription(attrCopy);
  description->SetDrawProperties(IIEDrawProperties::DRAW_AREA, new CIEDrawAreaProperties);
  description->SetLayer(layer);
  dictionary->AddCodeDescription(description);
  // Has the same name as the description added before. That earlier one must stay alive, because
  // the codes made below are built from it.
  IIENameInterface* displaced = new CIECodeDescription(kLong);
  dictionary->AddCodeDescription(static_cast<CIECodeDescription*>(displaced));

  CIEObject* objects[] = {new CIEDesignPoint, new CIEPTLPoint(kLong, kLong, CIEPTLPoint::PTL_COORD_0),
                          new CIESheetPoint};
  // The cast relies on the array order: the third object is the sheet point.
  static_cast<CIESheetPoint*>(objects[2])->AddStation(new CIEOffsetStation);
  auto* list = new CIEObjectList;
  for (CIEObject* object : objects) {
    auto* code = new CIECodeValues(description);
    code->AddAttr(kLong);
    code->AddCodeString(kLong);
    code->SetControlCode(CIECodeValues::CONTROL_CODE_2, kLong);
    object->AddCode(code);
    object->SetName(kLong);
    object->SetDrawProperties(new CIEDrawLineProperties);
    list->AddObject(object);
  }
  IIENameInterface* listCopy = new CIEObjectList(*list);
  // Three clones of each object are deleted, each through a different base pointer, which needs
  // virtual destructors in those bases. The original goes last, since the clones are made from it.
  for (CIEObject* object : objects) {
    IIEObjInterface* clone = object->clone();
    EXPECT_EQ(clone->GetType(), object->GetType());
    delete clone; // through the second base
    CIECodesDataInterface* codes = object->clone();
    delete codes; // through the codes base
    IIENameInterface* named = object->clone();
    delete named;
    IIEStateInterface* state = object;
    delete state; // the original through its primary base
  }
  // Both lists still hold pointers to the objects deleted above, so their destructors must not
  // follow them.
  delete listCopy;
  delete list;

  IIENameInterface* position = new CIENamedPosition2D(kLong, 1, 2);
  delete position;
  auto* settings = new TIESettings;
  settings->m_pOverwriteMessageBox = new CIEMessageBox(kLong, kLong, 0, 0, false, false);
  settings->m_pCodeStyle = new TIECodeStyle;
  settings->m_pCodeStyle->m_sLeadingText = kLong;
  settings->m_pUserASCIISettings = new TUserASCIISettingsData;
  settings->m_pDXFImportOptions = new TIEDXFImportOptions;
  // Copied with four pointer members set. Both settings are deleted next, so the copy must have
  // objects of its own, or they would be freed twice.
  auto* settingsCopy = new TIESettings(*settings);
  delete settings;
  delete settingsCopy;
  auto* job = new TIEJobInfo;
  job->m_sTexts[7] = kLong;
  delete new TIEJobInfo(*job);
  delete job;
  delete new CHeaderInfo;

  // Arrays and placement, as a container of the library would use them.
  delete[] new CIEAttrDescription[3];
  delete[] new CHeaderInfo[2];
  // The buffer supplies the storage, so the point is ended by a direct destructor call; delete
  // would hand stack memory to the allocator.
  alignas(CIEDesignPoint) unsigned char place[sizeof(CIEDesignPoint)];
  CIEDesignPoint* placed = new (place) CIEDesignPoint;
  placed->SetName(kLong);
  placed->~CIEDesignPoint();

  delete dictionary; // after the objects whose codes named its descriptions
  // Comes last because a description in the dictionary was given a layer that this object holds.
  delete layers;
}

#ifdef ORBISK_TEST_PLUGIN
TEST(IEOwnership, ObjectsMadeInAPlugInAreDestroyedHere)
{
  HMODULE module = nullptr;
  FARPROC entry = nullptr;
  ASSERT_TRUE(qelv_load::LoadAndResolve(ORBISK_TEST_PLUGIN, "MakeObjects", &module, &entry));
  // Zeroed, so a member the plug-in does not fill is null rather than garbage.
  TPluginObjects made = {};
  // Neither cast checks anything: the call is valid only while MakeObjects takes one
  // TPluginObjects pointer and returns nothing.
  reinterpret_cast<void (*)(TPluginObjects*)>(reinterpret_cast<void (*)()>(entry))(&made);

  ASSERT_NE(made.dictionary, nullptr);
  EXPECT_EQ(made.dictionary->GetSize(), 1);
  ASSERT_EQ(made.list->GetNumberOfObjects(), 3);
  // Must follow the order in which the plug-in fills the points.
  const int types[] = {IE_DESIGN_POINT, IE_PTL_POINT, IE_SHEET_POINT};
  for (int i = 0; i < 3; ++i) {
    CIEObject* point = made.points[i];
    EXPECT_EQ(point->GetType(), types[i]);
    EXPECT_EQ(point->GetDrawProperties()->GetType(), IIEDrawProperties::DRAW_AREA);
    ASSERT_NE(point->FindCode(Text(L"TREE12"), true), nullptr);
    EXPECT_EQ(point->GetCodeAttrValue(Text(L"TREE"), Text(L"height")).Left(4), L"12.5")
        << "the code names the displaced description, still alive";
    CIEObject* clone = point->clone(); // made here, from the plug-in's object
    delete point;
    EXPECT_EQ(clone->GetName(), L"point made in a plug-in, named at length");
    delete clone;
  }
  EXPECT_EQ(made.header->GetBorder(CHeaderInfo::BORDER_MAX), CIEPosition3D(1, 2, 3));
  // Lives until the end of the test, past the release of the module, so whatever it holds must not
  // need the plug-in any more.
  TIESettings copy(*made.settings);
  delete made.settings;
  EXPECT_NE(copy.m_pOverwriteMessageBox, nullptr);
  delete made.jobInfo;
  delete made.header;
  delete made.list;
  delete made.dictionary;
  delete made.layers;
  // Comes after the deletes, because code the objects need for their destruction may lie in the
  // module.
  qelv_load::Release(&module);
}
#endif

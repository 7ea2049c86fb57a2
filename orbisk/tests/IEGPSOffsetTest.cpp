// GNSS offset records: their kinds, the offset observation copied in and out, and clones.
#include "orbisk/ieObjects/IEGPSOffset.h"
#include "orbisk/ieObjects/IETSRawData.h"

#include <gtest/gtest.h>

#include <memory>

using Text = qelv_text::CQelvStringT<wchar_t>;

TEST(IEGPSOffset, NewOffsetsOfEitherKind)
{
  const CIEAzimuthDistanceGPSOffset azimuth;
  const CIEPTLGPSOffset line;
  // Both kinds are read through the base pointer, so the shared defaults are checked once for each
  // kind.
  for (const CIEGPSOffset* offset :
       {static_cast<const CIEGPSOffset*>(&azimuth), static_cast<const CIEGPSOffset*>(&line)}) {
    EXPECT_EQ(offset->GetHI(), 0.0);
    EXPECT_EQ(offset->GetHR(), 0.0);
    EXPECT_EQ(offset->GetTSRawData(), nullptr);
    EXPECT_EQ(offset->GetGPSRawDataType(), GPS_RAW_OFFSET);
    EXPECT_EQ(offset->GetRawDataType(), IIERawDataInterface::RAW_GPS);
    EXPECT_EQ(offset->GetType(), IE_GPS_OBSERVATION);
  }
  // Of the getters read in this test, the offset type is the one whose answer differs between the
  // two kinds.
  EXPECT_EQ(azimuth.GetOffsetType(), CIEGPSOffset::OFFSET_AZIMUTH_DISTANCE);
  EXPECT_EQ(line.GetOffsetType(), CIEGPSOffset::OFFSET_POINT_TO_LINE);
}

TEST(IEGPSOffset, ObservationIsCopiedInAndNullRemovesIt)
{
  auto data = std::make_unique<CIETSRawData>(CIETSRawData::e_BRGAZ);
  data->SetTSRawData(CIETSRawData::RAW_VALUE_0, 45.0);
  CIEAzimuthDistanceGPSOffset offset;
  offset.SetTSRawData(data.get());
  ASSERT_NE(offset.GetTSRawData(), nullptr);
  // A different address shows that the offset holds its own copy, so the unique_ptr stays the sole
  // owner of the original.
  EXPECT_NE(offset.GetTSRawData(), data.get());
  offset.SetTSRawData(nullptr);
  EXPECT_EQ(offset.GetTSRawData(), nullptr);
  EXPECT_EQ(data->GetTSRawData(CIETSRawData::RAW_VALUE_0), 45.0); // still the caller's
}

TEST(IEGPSOffset, PointToLineCloneCarriesEverything)
{
  CIEPTLGPSOffset source;
  source.SetName(Text(L"OFF1"));
  source.SetTime(CTime(777));
  source.SetHI(1.2);
  source.SetHR(1.7);
  source.SetRefPoint1(Text(L"A"));
  source.SetRefPoint2(Text(L"B"));
  // This observation lives on the stack, so the setter must copy it and must not take the pointer
  // over.
  CIETSRawData data(CIETSRawData::e_Offset);
  data.SetTSRawData(CIETSRawData::RAW_VALUE_1, 2.5);
  source.SetTSRawData(&data);

  std::unique_ptr<CIEObject> object(source.clone());
  // The cast gives null if the clone lost its derived type, and the assert then stops the test
  // before the reads below.
  auto* clone = dynamic_cast<CIEPTLGPSOffset*>(object.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetName(), Text(L"OFF1"));
  EXPECT_EQ(clone->GetTime().GetTime(), 777);
  EXPECT_EQ(clone->GetHI(), 1.2);
  EXPECT_EQ(clone->GetHR(), 1.7);
  EXPECT_EQ(clone->GetRefPoint1(), Text(L"A"));
  EXPECT_EQ(clone->GetRefPoint2(), Text(L"B"));
  ASSERT_NE(clone->GetTSRawData(), nullptr);
  // Equal pointers here would mean two owners of one observation.
  EXPECT_NE(clone->GetTSRawData(), source.GetTSRawData());
  EXPECT_EQ(clone->GetTSRawData()->GetContentsType(), CIETSRawData::e_Offset);
  EXPECT_EQ(clone->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_1), 2.5);

  // The temporary ends with this statement, so the clone has to live on without its source.
  std::unique_ptr<CIEObject> azimuth(CIEAzimuthDistanceGPSOffset().clone());
  EXPECT_EQ(dynamic_cast<CIEGPSOffset*>(azimuth.get())->GetOffsetType(),
            CIEGPSOffset::OFFSET_AZIMUTH_DISTANCE);
}

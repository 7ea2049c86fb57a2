/*
 * Lets the machine body stand in for a tool: UpdateTrans rebuilds the frame from the position and
 * body slopes, and the point of interest is tied to that frame.
 */
#include "dovrel/implement/NoImplement.h"

CNoImplement::CNoImplement(CXMLMachineFile& file) : CImplement(CString(), file)
{
  // During construction this call reaches this class's SetupPOIs, even for an object of a derived
  // class that overrides it.
  SetupPOIs();
}

CNoImplement::~CNoImplement() = default;

bool CNoImplement::SetElevation(double error)
{
  StoreElevationError(error);
  return true;
}

CString CNoImplement::Identifier() const
{
  return StaticIdentifier();
}

int CNoImplement::GetToolMenuIDs(int firstId, std::vector<MenuTree>&)
{
  // Returning firstId unchanged tells the caller that no menu IDs were used up.
  return firstId;
}

bool CNoImplement::MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&)
{
  return false;
}

bool CNoImplement::EndMenuRequest(UINT, int, bool&)
{
  return false;
}

bool CNoImplement::SlopeFixed()
{
  return true;
}

bool CNoImplement::SingleEdge()
{
  return true;
}

void CNoImplement::UpdateTrans(CGeoPoint& position, CString, double mainSlope, double secondSlope, bool,
                               double, double)
{
  m_machineMainSlope = mainSlope;
  m_secondSlope = secondSlope;
  // The main slope enters the frame with its sign reversed, while m_machineMainSlope keeps it as
  // given: 0.05 is stored as 0.05 and passed as -0.05.
  m_trans.Set(m_origin, -mainSlope, secondSlope, m_machineHeading, position.Easting(), position.Northing(),
              position.Elevation(), 1.0, 0.0, 0.0);
}

void CNoImplement::SetupPOIs()
{
  // The sensor offsets are read once here, so a later change to them needs another call.
  const CGeoPoint primary(-m_sensorAhead, -m_sensorRight, -m_sensorAbove);
  m_pois.Set(kPrimary, kPrimaryStringId, primary, &m_trans, true, true);
}

double CNoImplement::OffsetFromMidPoint()
{
  return 0.0;
}

// The project document's handheld commands.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/HandheldCommands.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"
#include "wendlo/LinkCE.h"

#include <filesystem>
#include <memory>
#include <system_error>

void CQJ3Doc::OnImportAlignmentFromFrellon()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  CString local;
  if (!velmora::CopyFromHandheld(link, velmora::ResourceString(IDS_HANDHELD_PATTERN) + L"RD3", AfxGetMainWnd(),
                                 local))
    return;
  {
    CWaitCursor wait;
    auto road = std::make_unique<CGeoRoad>();
    georoad_Error error{};
    if (road->Read(local, &error)) {
      if (m_pQJ3File->AddAlignment(road.get(), 0xFFFF, 0x100, 0, 0)) {
        road.release(); // the project owns it now
        m_pQJ3File->SetCurrentAlignmentIndex(static_cast<std::uint16_t>(m_pQJ3File->NumberOfAlignments() - 1));
        m_pQJ3File->RecalcPointSurfaceCuts(nullptr);
      }
    } else {
      m_nRD3Error = error;
    }
  }
  // The copy was only the way in.
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(local.GetString()), ignored);
  UpdateAllViews(nullptr, 0x8008);
}

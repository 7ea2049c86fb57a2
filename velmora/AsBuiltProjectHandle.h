// The design document's hold on its project in the as-built client view (CQJ3Doc's
// m_asBuiltProject), for the document and the views that draw and switch its live layers; and
// the client view they use.
#pragma once

#include "AsBuiltClientView/ClientView.h"

#include <functional>
#include <memory>

struct AsBuiltProjectHandle {
  std::shared_ptr<asbuilt_client_view::ClientView::Project> project;
};

// The program's as-built client view: the application's, empty when its stack did not start.
std::shared_ptr<asbuilt_client_view::ClientView> ProgramClientView();
// Test seam: when set, ProgramClientView answers what it gives.
extern std::function<std::shared_ptr<asbuilt_client_view::ClientView>()> g_clientViewOverride;

// Template id of the control set's finger-sized pop-up menu (Pemrin's resource script includes
// this).
#pragma once

#define IDD_V21_PSPC_MENU 10010

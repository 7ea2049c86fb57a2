// Resource ids of the chat pane, the remote view, the in-box and the site login.
#pragma once

// The site login.
#define IDD_TARVELLO_SITE_LOGIN 136
#define IDC_SITE_LOGIN_NAME 682
#define IDC_SITE_LOGIN_PASSWORD 684

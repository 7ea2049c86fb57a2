// Resource ids of the chat pane: its view, tool bar, attach button image and command texts.
#pragma once

// The pane's content and its tool bar (its strip is the bitmap of the same id).
#define IDD_CHAT_LOG_VIEW 104
#define IDR_CHAT_PANE_TOOLBAR 25
// The attach button's image.
#define IDI_CHAT_ATTACH 42

// Controls of the view and the pane's hidden default button.
#define IDC_CHAT_HISTORY 574
#define IDC_CHAT_MESSAGE_LABEL 589
#define IDC_CHAT_MESSAGE 562
#define IDC_CHAT_ATTACH_LABEL 582
#define IDC_CHAT_ATTACHMENT 580
#define IDC_CHAT_ATTACH_BUTTON 579
#define IDC_CHAT_SENDING_LABEL 590
#define IDC_CHAT_PROGRESS 588
#define IDC_CHAT_DEFAULT_BUTTON 408

// Tool-bar commands (their strings are prompt "\n" tool tip).
#define ID_CHAT_SEND_MESSAGE 33110
#define ID_CHAT_REMOTE_CONNECTION 33111
#define ID_CHAT_CLEAR_LOG 33112
#define ID_CHAT_SEND_ATTACHED_FILE 33125

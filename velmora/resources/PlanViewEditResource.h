// String ids of the project plan view's editing commands and context menu.
#pragma once

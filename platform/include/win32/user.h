// Window-system services: windows, messages, dialogs, controls, message boxes and resources.
// Each area keeps its declarations in its own header, included here in order.
#pragma once

#include "win32/base.h"

#include "win32/user/resources.h"
#include "win32/user/windows.h"
#include "win32/user/rectangles.h"
#include "win32/user/messages.h"
#include "win32/user/painting.h"
#include "win32/user/system_metrics.h"
#include "win32/user/dialogs.h"
#include "win32/user/buttons.h"
#include "win32/user/edit.h"
#include "win32/user/static.h"
#include "win32/user/owner_draw.h"
#include "win32/user/list_box.h"
#include "win32/user/combo_box.h"
#include "win32/user/scroll_bar.h"
#include "win32/user/message_box.h"

// Where the page framework calls into the feature pages (stamp store, saved settings,
// changed-from-default marks, the probe program's launcher), which define these hooks.
#pragma once

#include "page_framework.h"

namespace lumo::ui {

// Page initialisation of the stamp page (group 3): the stamp store is read.
void InitStampStore(PageContext* context);
// Page initialisation and entry of the saved-settings page (group 9).
void InitSavedSettings(PageContext* context);
void RefreshSavedSettingsPage(PageContext* context);
// What the feature pages keep in a session's state (the stamp list, the saved settings), freed
// with the session.
void FreeFeaturePageState(UiSessionState* state);
// The frames that mark controls whose settings differ from the defaults (groups 0, 1, 2, 6, 7).
void CreateChangedMarkFrames(PageContext* context);
void DestroyChangedMarkFrames(PageContext* context);
// The tooltips that name the defaults (groups 0 and 1).
void CreateChangedMarkTooltips(PageContext* context);
// The tooltip text of a control whose settings differ from the defaults; false for no text.
bool ChangedMarkTooltipText(PageContext* context, NMHDR* header);
// The launcher of the probe program: reads the installed options from the device, or opens
// the printer's web page. 1 when it ran.
inline constexpr int kProbeReadOptions = 1;
inline constexpr int kProbeWebPage = 2;
LONG RunDeviceProbe(PageContext* context, int mode);
// Redraws the changed-from-default mark of a button.
void RedrawChangedMark(PageContext* context, LONG controlId);

}  // namespace lumo::ui

// Changed-from-default marks: for the buttons that open settings their page does not show, a
// frame around the button drawn when any of those settings differs from the model's default,
// and on the paper and colour pages a tooltip that lists the changed settings with their values.
#pragma once

#include <span>
#include <string>

#include "lumo/core/settings.h"
#include "win32/base.h"
#include "win32/comctl.h"
#include "win32/gdi.h"

namespace lumo::ui {

// The colour of the frame around a button whose settings differ from the defaults.
inline constexpr COLORREF kChangedMarkColour = RGB(0xE0, 0x70, 0x00);
// Between the button and the edge of its frame, in pixels.
inline constexpr int kChangedMarkWidth = 2;
// The tooltip's text is cut to this many characters.
inline constexpr int kChangedTipChars = 79;

// SettingDiffersFromDefault's answers; kSettingUnknown counts as unchanged.
inline constexpr WORD kSettingUnknown = 0;
inline constexpr WORD kSettingChanged = 1;
inline constexpr WORD kSettingUnchanged = 2;

// The settings behind a marked button, in the order its tip lists them; empty for another.
std::span<const core::SettingId> ButtonMarkSettings(LONG buttonId);

// Creates the frames of the group's buttons (groups 0, 1, 2, 6, 7); 1, or 0 for another group.
int CreateButtonMarks(HWND page, LONG group);
// Destroys every frame of the table, whichever page made it.
void DestroyButtonMarks();
// Invalidates the frame of the button; InvalidateRect's result, 0 without an entry or frame.
BOOL RedrawButtonMark(LONG buttonId);
// The tooltip of the paper page (group 0) and the colour page (group 1).
void CreateButtonTooltips(HWND page, LONG group);

// 1 when any setting behind the button differs from its default.
int ButtonSettingsChanged(HWND page, LONG buttonId);
WORD SettingDiffersFromDefault(HWND page, core::SettingId id);
// The tip's text for the button: each changed setting with its value, at most 79 characters.
std::u16string ChangedTooltipText(HWND page, LONG buttonId);
// Fills the notification's text; 1.
int BuildChangedTooltip(HWND page, LONG buttonId, NMTTDISPINFOW* info);

}  // namespace lumo::ui

// The message boxes and the conflict dialog that explain a constraint to the user.
#pragma once

#include <string>
#include <vector>

#include "constraint_state.h"
#include "conflict_text.h"

namespace lumo::ui {

// Everything a message needs to know about the change being made.
struct ConflictContext {
  SettingTextContext text;
  HWND owner;
  core::SettingId setting;
  WORD type;
  const void* value;  // the proposed value, or null
  const ConstraintState* state;
};

// At most this many blocking settings are named.
inline constexpr std::size_t kMaxBlockingSettings = 20;

// The settings whose current values block the change (listed rules only: a rule whose control
// word is exactly 4 resolves silently and is not named); with `trays`, the trays behind the
// state's custom size flags follow. False when a rule cannot be read.
bool CollectBlockingSettings(const ConflictContext& c, bool trays, std::vector<core::SettingId>* settings);
// The forced settings of the listed rules: {setting, type, value bytes}.
struct ForcedSetting {
  core::SettingId setting;
  WORD type;
  std::vector<BYTE> value;  // a text keeps its terminator
  const void* pointer() const { return value.data(); }
};
bool CollectForcedSettings(const ConflictContext& c, std::vector<ForcedSetting>* forced);

void ShowRangeMessage(HMODULE module, HWND owner, LONG divisor, const std::u16string& name, LONG minimum,
                      LONG maximum);
// Resolution type 1.
void ShowNotAllowedMessage(const ConflictContext& c);
// Resolution type 2; the change is not made.
void ShowConflictInformation(const ConflictContext& c);
// Resolution type 5: true when the user accepts the forced changes.
bool ConfirmForcedChanges(const ConflictContext& c);
// False when the text cannot be composed (no box is shown then).
bool ShowPosterMessage(const SettingTextContext& c, HWND owner, bool tooLarge, core::SettingId setting,
                       const void* value, const WORD* posterSettings);
// The heading and one line per changed setting with its current value, in a GlobalAlloc block
// the caller frees; null when no line can be written.
WCHAR* BuildChangedSettingsText(const SettingTextContext& c, const WORD* changed);
// 0 when the user answers OK, 8 otherwise.
int ConfirmSettingsToCheck(const SettingTextContext& c, HWND owner, const WORD* settings, int count);
int CheckSettingsWithMessage(const SettingTextContext& c, HWND owner, const WORD* settings, int count);

// Resolution type 3: the modal conflict dialog. 1 apply, 0 do not apply, -1 failure.
int RunConflictDialog(const ConflictContext& c);

// The rows of the conflict dialog's two lists (at most 20 each).
struct ConflictRow {
  std::u16string cells[3];
};
bool BuildConflictRows(const ConflictContext& c, std::vector<ConflictRow>* conflictRows,
                       std::vector<ConflictRow>* changeRows);

}  // namespace lumo::ui

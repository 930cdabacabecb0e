// The constraint engine: the model's rules for one setting and one candidate value, evaluated
// against the current settings into a ConstraintState, or applied (the device settings check).
#pragma once

#include "constraint_state.h"
#include "lumo/core/model_db.h"
#include "lumo/core/settings.h"
#include "win32/base.h"

namespace lumo::ui {

// Check modes: 0 every rule, 1 validation (rules with 0x200 ignored), 2 the device settings
// check that applies forced settings (rules with 0x100 ignored).
inline constexpr int kCheckAll = 0;
inline constexpr int kCheckValidate = 1;
inline constexpr int kCheckDevice = 2;

// Results of the engine: 0 evaluated, 1 bad argument or read failure, 2 out of memory, 6 the
// setting was not affected by the changed settings.
inline constexpr WORD kEngineOk = 0;
inline constexpr WORD kEngineFailure = 1;
inline constexpr WORD kEngineNoMemory = 2;
inline constexpr WORD kEngineNotAffected = 6;

// Bits of a rule's control word above its resolution type.
inline constexpr WORD kRuleIgnoredInDeviceCheck = 0x100;
inline constexpr WORD kRuleIgnoredInValidation = 0x200;

// Custom size flags: the settings behind a custom size conflict.
inline constexpr BYTE kCustomFlagOutputPaper = 0x02;   // 261 and its size range
inline constexpr BYTE kCustomFlagDefaultSource = 0x04; // 13
inline constexpr BYTE kCustomFlagPaperSource = 0x08;   // 264
inline constexpr BYTE kCustomFlagSlipSheetTray = 0x10; // 274
inline constexpr BYTE kCustomFlagOutputTrayMiss = 0x20;// 265, the paper does not fit
inline constexpr BYTE kCustomFlagOutputTrayFit = 0x40; // 265, the paper fits

// One walk over a setting's rules.
struct RuleContext {
  int mode = kCheckAll;
  bool apply = false;  // write the forced settings of firing rules instead of recording them
  core::ModelDatabase* database = nullptr;
  DEVMODEW* devmode = nullptr;
  core::PrinterData* printerData = nullptr;
  core::SettingId setting = 0;
  WORD type = 0;
  const void* value = nullptr;      // the proposed value (a text for type 20), or null
  ConstraintState* state = nullptr; // where firing rules are recorded
  ConflictList* changed = nullptr;  // applying: the settings written
  ConflictList* conflicts = nullptr;// the settings that make rules fire, or null
  bool skipRangeConditions = false; // listing: conditions of operator 9 name no setting
};

// `changed` is a zero-terminated list of settings changed since the state was made, or null.
// `conflicts` receives a GlobalAlloc list (ids, the checked setting, 0), or null when empty.
WORD CheckSettingValue(int mode, core::ModelDatabase* database, DEVMODEW* devmode, core::PrinterData* printerData,
                       const WORD* changed, core::SettingId setting, WORD type, const void* value,
                       ConstraintState* state, WORD** conflicts);

WORD EvaluateSettingConstraints(RuleContext& context, const WORD* changed, const ConstraintState& backup);
// Walks the item's kind-7 or kind-8 references; 0 done, 1 failure, 2 out of memory.
WORD EvaluateConstraintRefs(RuleContext& context, WORD ruleKind, const core::ModelDbNode* item);
// 0 does not fire, 1 fires, 2 failure.
int EvaluateLinkedConditions(RuleContext& context, WORD ruleKind, const core::ModelDbNode* item,
                             const core::ConstraintNode* rule, BYTE* flags);
// 1 true, 0 false, 2 failure.
int EvaluateCondition(RuleContext& context, const core::TypedCondition& condition, const core::ModelDbNode* item,
                      BYTE* flags);
// The fixed rules of the colour and stamp settings; 0 done, 1 read failure.
WORD ColorSettingsRule(RuleContext& context);
bool IsColorRuleSetting(core::SettingId setting);

// The kind-7 or kind-8 references of a list or choice node (null for another kind).
const core::NodeArray<WORD>* RuleRefsOf(const core::ModelDbNode* item, WORD ruleKind);
// A rule read by reference: kind 7 by position, kind 8 by id. Null when it cannot be read.
core::ConstraintNode* ReadRule(core::ModelDatabase* database, WORD ruleKind, WORD ref);
void FreeRule(core::ConstraintNode* rule);
// Writes the forced settings of a rule and lists them; false when a write fails.
bool ApplyRuleForcedSettings(RuleContext& context, const core::ConstraintNode& rule);

// SetSetting with the size the type implies; `value` is the value itself (a text for 20).
WORD SetSettingTyped(core::SettingId setting, DEVMODEW* devmode, core::PrinterData* printerData, WORD type,
                     const void* value);
// 9 when the setting holds the value, 10 when not, 1 on a read failure.
int IsValueCurrent(DEVMODEW* devmode, core::PrinterData* printerData, core::SettingId setting, WORD type,
                   const void* value);
// The width and length (0.1 mm) of custom paper 262-266; false when they cannot be read.
bool CustomSizeDimensions(DEVMODEW* devmode, core::PrinterData* printerData, WORD paper, LONG* width, LONG* length);
// The size range of an input source (kind 5) or output bin (kind 6): 0, 1 failure, 7 the tray
// takes no custom sizes.
WORD SourceSizeRange(core::ModelDatabase* database, WORD kind, WORD tray, WORD* minWidth, WORD* minLength,
                     WORD* maxWidth, WORD* maxLength);

}  // namespace lumo::ui

// The consistency pass over the paper and the device-dependent settings: an unknown paper
// gives way to the model's default, and every rule of the device settings that fires writes
// its forced settings.
#include <cstring>
#include <vector>

#include "conflict_messages.h"
#include "constraint_apply.h"
#include "constraint_engine.h"
#include "forms.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/tracked_memory.h"
#include "option_lists.h"
#include "win32/kernel.h"

namespace lumo::ui {
namespace {

constexpr core::SettingId kPaperSize = 8;
constexpr core::SettingId kOrientation = 7;

// The order in which the device settings are checked.
constexpr core::SettingId kDeviceChecks[] = {
    769, 770, 771, 772, 773, 774, 775, 776, 777, 778, 779, 780, 781, 782, 783, 784, 785, 786, 787, 788,
    789, 790, 791, 792, 793, 794, 795, 796, 797, 798, 801, 800, 1029, 1030, 1031, 1032, 8, 16, 13, 7,
    12,  261, 264, 266};

struct NodeHolder {
  core::ModelDbNode* node = nullptr;
  WORD kind = 0;
  ~NodeHolder() {
    if (node == nullptr) return;
    if (kind == core::kNodeHeader) {
      core::TrackedFree(node);
    } else {
      core::FreeModelDbNode(&node, -1);
    }
  }
};

// The model's paper choice whose target paper carries the spooler form's name, or -1.
LONG ChoiceOfForm(core::ModelDatabase* database, const WCHAR* formName) {
  BYTE listKind = 0;
  WORD count = 0;
  int error = 0;
  if (formName == nullptr || !core::OpenChoiceList(database, kPaperSize, &listKind, &count, nullptr, nullptr, &error)) {
    return -1;
  }
  for (WORD n = 1; n <= count; ++n) {
    WORD type = 0;
    void* value = nullptr;
    WCHAR* name = nullptr;
    if (!core::QuerySettingChoice(database, kPaperSize, n, &type, &value, &name, &error)) continue;
    WORD kind = 0;
    core::ModelDbNode* target = core::QueryChoiceTarget(database, kPaperSize, value, &kind, &error);
    const bool same = target != nullptr && target->name != nullptr && lstrcmpW(target->name, formName) == 0;
    const LONG choice = core::ReadSettingValue(type, value);
    core::FreeQueriedNode(target);
    core::FreeSettingChoice(name, value);
    if (same) return choice;
  }
  return -1;
}

WORD CheckPaper(bool formIndex, HANDLE printer, core::ModelDatabase* database, DEVMODEW* devmode,
                core::PrinterData* printerData, ConflictList* changed) {
  CurrentValue paper;
  if (ReadCurrentValue(kPaperSize, devmode, printerData, &paper) != core::kSettingOk) return kApplyFailure;
  bool known = false;
  if (formIndex) {
    WCHAR* formName = GetFormNameByIndex(printer, static_cast<DWORD>(core::ReadSettingValue(paper.type,
                                                                                            paper.pointer())),
                                         database);
    const LONG choice = ChoiceOfForm(database, formName);
    core::TrackedFree(formName);
    if (choice >= 0) {
      const auto value = static_cast<SHORT>(choice);
      if (SetSettingTyped(kPaperSize, devmode, printerData, core::kSettingInt16, &value) != core::kSettingOk) {
        return kApplyFailure;
      }
      known = true;
    }
  } else {
    known = core::IsSettingValueListed(database, kPaperSize, paper.pointer()) != FALSE;
  }
  if (known) return kApplyApplied;
  BYTE* value = nullptr;
  WORD type = 0;
  WORD length = 0;
  if (core::ReadSettingDefault(&database->main, &database->linked, kPaperSize, &value, &type, &length) !=
      core::kModelDbOk) {
    return kApplyFailure;
  }
  const WORD written = SetSettingTyped(kPaperSize, devmode, printerData, type, value);
  core::TrackedFree(value);
  if (written != core::kSettingOk) return kApplyFailure;
  return AddToConflictList(changed, kPaperSize) ? kApplyApplied : kApplyNoMemory;
}

WORD CheckDeviceSetting(RuleContext& context, core::SettingId setting) {
  CurrentValue current;
  if (ReadCurrentValue(setting, context.devmode, context.printerData, &current) != core::kSettingOk) {
    return kApplyFailure;
  }
  NodeHolder item;
  const void* itemValue = setting == 12 ? nullptr : current.pointer();
  if (core::ReadSettingItem(1, &context.database->main, &context.database->linked, setting, itemValue, &item.kind,
                            &item.node) != core::kModelDbOk ||
      item.node == nullptr) {
    return kApplyApplied;  // a setting without item has no rules
  }
  context.setting = setting;
  context.type = current.type;
  context.value = current.pointer();
  if (EvaluateConstraintRefs(context, core::kNodeConstraint7, item.node) != kEngineOk) return kApplyFailure;
  context.value = nullptr;
  if (EvaluateConstraintRefs(context, core::kNodeConstraint8, item.node) != kEngineOk) return kApplyFailure;
  return kApplyApplied;
}

}  // namespace

WORD CheckPaperSettings(bool formIndex, HMODULE module, HANDLE printer, core::ModelDatabase* database,
                        DEVMODEW* devmode, core::PrinterData* printerData, WCHAR** text) {
  if (text != nullptr) *text = nullptr;
  if (database == nullptr || devmode == nullptr || printerData == nullptr) return kApplyFailure;
  ConflictList changed;
  WORD result = CheckPaper(formIndex, printer, database, devmode, printerData, &changed);

  ConstraintState scratch;
  RuleContext context;
  context.mode = kCheckDevice;
  context.apply = true;
  context.database = database;
  context.devmode = devmode;
  context.printerData = printerData;
  context.state = &scratch;
  context.changed = &changed;
  for (std::size_t i = 0; result == kApplyApplied && i < sizeof kDeviceChecks / sizeof kDeviceChecks[0]; ++i) {
    const core::SettingId setting = kDeviceChecks[i];
    if (setting != kOrientation) {
      result = CheckDeviceSetting(context, setting);
      continue;
    }
    // The orientation's rules are checked against the other orientation, then it is put back.
    SHORT orientation = 0;
    CurrentValue current;
    if (ReadCurrentValue(kOrientation, devmode, printerData, &current) != core::kSettingOk) {
      result = kApplyFailure;
      break;
    }
    orientation = static_cast<SHORT>(core::ReadSettingValue(current.type, current.pointer()));
    const SHORT other = orientation == 2 ? 1 : 2;
    SetSettingTyped(kOrientation, devmode, printerData, core::kSettingInt16, &other);
    result = CheckDeviceSetting(context, setting);
    SetSettingTyped(kOrientation, devmode, printerData, core::kSettingInt16, &orientation);
  }
  ResetConstraintState(&scratch);
  if (result != kApplyApplied) {
    ClearConflictList(&changed);
    return result;
  }
  if (changed.ids.count == 0) return kApplyUnchanged;
  std::vector<WORD> ids(changed.ids.data(), changed.ids.data() + changed.ids.count);
  ids.push_back(0);
  ClearConflictList(&changed);
  const SettingTextContext c{module, database, devmode, printerData};
  WCHAR* message = BuildChangedSettingsText(c, ids.data());
  if (message == nullptr) return kApplyFailure;
  if (text != nullptr) {
    *text = message;
  } else {
    GlobalFree(message);
  }
  return kApplyApplied;
}

}  // namespace lumo::ui

// One condition of a rule: comparisons with the current settings, the fit of a custom paper
// in the trays and in the model's size range, and the fixed rules of the colour settings.
#include <cstring>

#include "constraint_engine.h"
#include "lumo/core/setting_table.h"
#include "option_lists.h"

namespace lumo::ui {
namespace {

constexpr WORD kPaperSize = 8;
constexpr WORD kDefaultSource = 13;
constexpr WORD kOutputPaper = 261;
constexpr WORD kPaperSource = 264;
constexpr WORD kOutputTray = 265;
constexpr WORD kSameAsPaper = 267;
constexpr WORD kSlipSheetTray = 274;
constexpr WORD kSourceFromDefault = 258;
constexpr WORD kFirstCustomPaper = 262;
constexpr WORD kLastCustomPaper = 266;

// A setting's value as a number: the proposed one when it is the setting being checked.
bool NumberOf(const RuleContext& context, core::SettingId setting, LONG* number) {
  if (setting == context.setting && context.value != nullptr) {
    *number = core::ReadSettingValue(context.type, context.value);
    return true;
  }
  CurrentValue current;
  if (ReadCurrentValue(setting, context.devmode, context.printerData, &current) != core::kSettingOk) return false;
  *number = core::ReadSettingValue(current.type, current.pointer());
  return true;
}

bool IsCustomPaper(LONG paper) { return paper >= kFirstCustomPaper && paper <= kLastCustomPaper; }

// The output paper when it is a custom size, else 0; -1 on a read failure.
LONG CustomOutputPaper(const RuleContext& context) {
  LONG paper = 0;
  if (!NumberOf(context, kOutputPaper, &paper)) return -1;
  if (paper == kSameAsPaper && !NumberOf(context, kPaperSize, &paper)) return -1;
  return IsCustomPaper(paper) ? paper : 0;
}

// 1 true, 0 false, 2 failure.
int CustomSizeFit(const RuleContext& context, BYTE op, BYTE* flags) {
  const LONG paper = CustomOutputPaper(context);
  if (paper < 0) return 2;
  if (paper == 0) return 0;
  LONG width = 0;
  LONG length = 0;
  if (!CustomSizeDimensions(context.devmode, context.printerData, static_cast<WORD>(paper), &width, &length)) return 2;

  WORD kind = core::kNodeInputSource;
  LONG tray = 0;
  BYTE flag = 0;
  switch (op) {
    case 7:
      flag = kCustomFlagPaperSource;
      if (!NumberOf(context, kPaperSource, &tray)) return 2;
      if (tray == kSourceFromDefault) {
        if (!NumberOf(context, kDefaultSource, &tray)) return 2;
        flag |= kCustomFlagDefaultSource;
      }
      break;
    case 8:
      flag = kCustomFlagSlipSheetTray;
      if (!NumberOf(context, kSlipSheetTray, &tray)) return 2;
      break;
    default:
      kind = core::kNodeOutputBin;
      flag = op == 10 ? kCustomFlagOutputTrayMiss : kCustomFlagOutputTrayFit;
      if (!NumberOf(context, kOutputTray, &tray)) return 2;
      break;
  }
  WORD minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
  const WORD range =
      SourceSizeRange(context.database, kind, static_cast<WORD>(tray), &minWidth, &minLength, &maxWidth, &maxLength);
  if (range != 0 && range != 7) return 2;
  const bool fits =
      range == 0 && minWidth <= width && width <= maxWidth && minLength <= length && length <= maxLength;
  const bool conflict = op == 11 ? (fits || range == 7) : !fits;
  if (!conflict) return 0;
  *flags |= flag;
  return 1;
}

// The size range node a condition of operator 9 refers to, or 0.
WORD SizeRangeRef(const RuleContext& context, const core::TypedCondition& condition, const core::ModelDbNode* item) {
  const void* value = condition.value;
  if (item != nullptr && condition.settingId == context.setting) {
    const bool itemIsList = item->kind == core::kNodeChoiceList || item->kind == core::kNodeOptionList;
    if (condition.value == nullptr && itemIsList) return reinterpret_cast<const core::ChoiceListNode*>(item)->ref;
    if (condition.value != nullptr && !itemIsList && context.value != nullptr &&
        core::CompareSettingValues(context.type, context.value, condition.value) == 0) {
      return reinterpret_cast<const core::ChoiceNode*>(item)->ref;
    }
  }
  core::ModelDbNode* node = nullptr;
  WORD kind = 0;
  if (core::ReadSettingItem(0, &context.database->main, &context.database->linked, condition.settingId, value, &kind,
                            &node) != core::kModelDbOk ||
      node == nullptr) {
    return 0;
  }
  WORD ref = 0;
  if (node->kind == core::kNodeChoiceList || node->kind == core::kNodeOptionList) {
    ref = reinterpret_cast<core::ChoiceListNode*>(node)->ref;
  } else if (node->kind == core::kNodeChoice || node->kind == core::kNodeOptionChoice) {
    ref = reinterpret_cast<core::ChoiceNode*>(node)->ref;
  }
  core::FreeModelDbNode(&node, -1);
  return ref;
}

int OutsideSizeRange(const RuleContext& context, WORD rangeId, BYTE* flags) {
  const LONG paper = CustomOutputPaper(context);
  if (paper < 0) return 2;
  if (paper == 0) return 0;
  LONG width = 0;
  LONG length = 0;
  if (!CustomSizeDimensions(context.devmode, context.printerData, static_cast<WORD>(paper), &width, &length)) return 2;
  core::ModelDbNode* node = nullptr;
  if (core::ReadModelDbNode(1, &context.database->main, &context.database->linked, core::kNodeSizeRange, rangeId, 0,
                            &node) != core::kModelDbOk) {
    return 2;
  }
  const auto* range = core::NodeAs<core::SizeRangeNode>(node, core::kNodeSizeRange);
  int answer = 2;
  if (range != nullptr) {
    const bool inside = range->first.first <= width && width <= range->second.first && range->first.second <= length &&
                        length <= range->second.second;
    answer = inside ? 0 : 1;
    if (!inside) *flags |= kCustomFlagOutputPaper;
  }
  core::FreeModelDbNode(&node, -1);
  return answer;
}

}  // namespace

int EvaluateCondition(RuleContext& context, const core::TypedCondition& condition, const core::ModelDbNode* item,
                      BYTE* flags) {
  BYTE scratch = 0;
  if (flags == nullptr) flags = &scratch;
  if (condition.op == 9) {
    const WORD rangeId = SizeRangeRef(context, condition, item);
    return rangeId == 0 ? 0 : OutsideSizeRange(context, rangeId, flags);
  }
  CurrentValue current;
  const WORD status = ReadCurrentValue(condition.settingId, context.devmode, context.printerData, &current);
  if (status == core::kSettingUnknownId) return 0;
  if (status != core::kSettingOk) return 2;
  if (CompareTypedValues(condition.op, condition.valueType, condition.value, current.type, current.pointer()) !=
      kCompareTrue) {
    return 0;
  }
  if (condition.op == 7 || condition.op == 8 || condition.op == 10 || condition.op == 11) {
    return CustomSizeFit(context, condition.op, flags);
  }
  return 1;
}

WORD ColorSettingsRule(RuleContext& context) {
  LONG colorMode = 0, perClass = 0, correction = 0, stampOn = 0;
  if (!NumberOf(context, 275, &colorMode) || !NumberOf(context, 330, &perClass) ||
      !NumberOf(context, 333, &correction) || !NumberOf(context, 366, &stampOn)) {
    return kEngineFailure;
  }
  const core::SettingId s = context.setting;
  const bool systemMatching = correction == 3 || correction == 4;
  WORD reason = 0;
  if (s == 278) {
    if (context.value == nullptr) {
      if (perClass == 0) {
        reason = 330;
      } else if (perClass == 1 && systemMatching) {
        reason = 333;
      }
    }
  } else if ((s >= 281 && s <= 284) || (s >= 289 && s <= 292) || s == 330) {
    if (systemMatching) reason = 333;
  } else if (s >= 285 && s <= 288) {
    if (colorMode == 1) {
      reason = 275;
    } else if (systemMatching) {
      reason = 333;
    }
  } else if (s == 358 || s == 360) {
    if (stampOn == 0) reason = 366;
  } else if (s >= 384 && s <= 395) {
    if (colorMode == 1) reason = 275;
  }
  if (reason == 0) {
    context.state->resolution = kResolveNone;
    return kEngineOk;
  }
  context.state->resolution = kResolveRefuse;
  if (context.conflicts != nullptr && !AddToConflictList(context.conflicts, reason)) return kEngineNoMemory;
  return kEngineOk;
}

WORD SetSettingTyped(core::SettingId setting, DEVMODEW* devmode, core::PrinterData* printerData, WORD type,
                     const void* value) {
  switch (type) {
    case core::kSettingFlag32:
    case core::kSettingInt32:
    case core::kSettingUInt32:
      return core::SetSetting(setting, devmode, printerData, type, 4, value);
    case core::kSettingInt16:
    case core::kSettingUInt16:
      return core::SetSetting(setting, devmode, printerData, type, 2, value);
    case core::kSettingText:
      // A text is handed to the setter by the address of its address.
      return core::SetSetting(setting, devmode, printerData, type, 4, &value);
    default:
      return core::kSettingTypeMismatch;
  }
}

int IsValueCurrent(DEVMODEW* devmode, core::PrinterData* printerData, core::SettingId setting, WORD type,
                   const void* value) {
  CurrentValue current;
  if (ReadCurrentValue(setting, devmode, printerData, &current) != core::kSettingOk) return 1;
  if (current.type != type) return 10;
  return core::CompareSettingValues(type, current.pointer(), value) == 0 ? 9 : 10;
}

bool CustomSizeDimensions(DEVMODEW* devmode, core::PrinterData* printerData, WORD paper, LONG* width, LONG* length) {
  if (!IsCustomPaper(paper)) return false;
  CurrentValue w;
  CurrentValue l;
  if (ReadCurrentValue(static_cast<WORD>(paper + 771), devmode, printerData, &w) != core::kSettingOk ||
      ReadCurrentValue(static_cast<WORD>(paper + 776), devmode, printerData, &l) != core::kSettingOk) {
    return false;
  }
  *width = core::ReadSettingValue(w.type, w.pointer());
  *length = core::ReadSettingValue(l.type, l.pointer());
  return true;
}

WORD SourceSizeRange(core::ModelDatabase* database, WORD kind, WORD tray, WORD* minWidth, WORD* minLength,
                     WORD* maxWidth, WORD* maxLength) {
  if (database == nullptr || (kind != core::kNodeInputSource && kind != core::kNodeOutputBin)) return 1;
  core::ModelDbNode* node = nullptr;
  if (core::ReadModelDbNode(1, &database->main, &database->linked, kind, tray, 0, &node) != core::kModelDbOk) {
    return 1;
  }
  const auto* source = core::NodeAs<core::SourceRecordNode>(node, kind);
  WORD answer = 1;
  if (source != nullptr) {
    answer = 7;
    for (WORD i = 0; i < source->refs.count; ++i) {
      if (source->refs.items[i] == kFirstCustomPaper) answer = 0;
    }
    *minWidth = source->first.first;
    *minLength = source->first.second;
    *maxWidth = source->second.first;
    *maxLength = source->second.second;
  }
  core::FreeModelDbNode(&node, -1);
  return answer;
}

}  // namespace lumo::ui

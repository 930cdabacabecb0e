// The coupled-setting rules of the user interface that run when a top-level page is applied:
// the form name follows the paper, the colour adjustment mask follows the adjustments, and
// the default source follows the paper source.
#include <array>
#include <cstring>

#include "lumo/core/devmode_merge.h"
#include "lumo/core/setting_table.h"
#include "option_lists.h"
#include "validate_settings.h"

namespace lumo::ui {
namespace {

constexpr core::SettingId kAdjustPerClass = 330;
constexpr core::SettingId kColorAdjustMask = 279;
constexpr core::SettingId kPaperSource = 264;
constexpr core::SettingId kDefaultSource = 13;
constexpr WORD kSourceFromDefault = 258;

// Brightness, saturation, contrast and the three colour shifts of each class; the last class
// holds the values common to all three object classes.
struct AdjustClass {
  std::array<core::SettingId, 6> settings;
  DWORD bit;
};
constexpr std::array<AdjustClass, 4> kAdjustClasses = {{
    {{281, 285, 289, 384, 388, 392}, 1},
    {{282, 286, 290, 385, 389, 393}, 2},
    {{283, 287, 291, 386, 390, 394}, 4},
    {{284, 288, 292, 387, 391, 395}, 7},
}};

bool ReadNumber(core::SettingId id, DEVMODEW* devmode, core::PrinterData* printerData, LONG* number) {
  CurrentValue current;
  if (ReadCurrentValue(id, devmode, printerData, &current) != core::kSettingOk) return false;
  *number = core::ReadSettingValue(current.type, current.pointer());
  return true;
}

}  // namespace

int PaperFormNameRule(core::ModelDatabase* database, HANDLE printer, DEVMODEW* devmode,
                      core::PrinterData* printerData) {
  if (database == nullptr) return 0;
  CurrentValue paper;
  CurrentValue form;
  if (ReadCurrentValue(8, devmode, printerData, &paper) != core::kSettingOk ||
      ReadCurrentValue(19, devmode, printerData, &form) != core::kSettingOk) {
    return 0;
  }
  const WCHAR* name = nullptr;
  core::PaperChoice found{};
  bool ownsName = false;
  if (!FindCustomSizeSlot(database, paper.type, paper.pointer(), nullptr, nullptr, nullptr, &name)) {
    core::PaperChoice match{};
    match.paperId = static_cast<WORD>(core::ReadSettingValue(paper.type, paper.pointer()));
    int error = 0;
    if (!core::FindPaperChoice(database, 8, core::kPaperById, &match, &found, &error)) return 0;
    name = found.name;
    ownsName = true;
  }
  int result = 0;
  if (name != nullptr && core::SetSettingChecked(19, devmode, printerData, -1, core::kSettingText, &name)) {
    result = core::ResolvePaperAndForm(database, devmode, printerData, printer, DM_FORMNAME);
  }
  if (ownsName) core::FreePaperChoice(&found);
  return result;
}

int ColorClassMaskRule(DEVMODEW* devmode, core::PrinterData* printerData) {
  LONG perClass = 0;
  if (!ReadNumber(kAdjustPerClass, devmode, printerData, &perClass)) return 0;
  const std::size_t first = perClass == 1 ? 0 : 3;
  const std::size_t last = perClass == 1 ? 2 : 3;
  DWORD mask = 0;
  for (std::size_t c = first; c <= last; ++c) {
    for (core::SettingId id : kAdjustClasses[c].settings) {
      LONG value = 0;
      if (!ReadNumber(id, devmode, printerData, &value)) return 0;
      if (value != 0) mask |= kAdjustClasses[c].bit;
    }
  }
  return core::SetSettingChecked(kColorAdjustMask, devmode, printerData, 4, core::kSettingUInt32, &mask);
}

int DefaultSourceRule(DEVMODEW* devmode, core::PrinterData* printerData) {
  LONG source = 0;
  if (!ReadNumber(kPaperSource, devmode, printerData, &source)) return 0;
  if (source == kSourceFromDefault) return 1;
  const auto value = static_cast<SHORT>(source);
  return core::SetSettingChecked(kDefaultSource, devmode, printerData, 2, core::kSettingInt16, &value);
}

}  // namespace lumo::ui

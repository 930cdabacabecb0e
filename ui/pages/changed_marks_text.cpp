// What the changed-from-default marks say: whether a setting differs from the model's default
// (the custom sizes as their spooler forms hold them, and settings that cannot act counted as
// unchanged), and the tip that lists a button's changed settings with their values.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "changed_marks.h"
#include "conflict_text.h"
#include "forms.h"
#include "lumo/core/model_db.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/tracked_memory.h"
#include "option_lists.h"
#include "page_framework.h"
#include "page_internal.h"
#include "ui_session.h"
#include "win32/kernel.h"

namespace lumo::ui {
namespace {

constexpr int kPieceChars = 71;
constexpr UINT kPieceOpen = 282;
constexpr UINT kPieceClose = 283;
constexpr UINT kFirstClassHeader = 1679;

constexpr core::SettingId kDuplex = 16;
constexpr core::SettingId kPagesPerSheet = 263;
constexpr core::SettingId kColorMode = 275;
constexpr core::SettingId kAdjustPerClass = 330;
constexpr core::SettingId kMatchingSource = 308;
constexpr core::SettingId kOptionsFromDevice = 1093;
constexpr core::SettingId kFirstCustomWidth = 1033;
constexpr core::SettingId kFirstCustomLength = 1038;
constexpr core::SettingId kLastCustomLength = 1042;
constexpr core::SettingId kBindingPosition = 268;
constexpr core::SettingId kBackMargin = 270;
constexpr core::SettingId kInsertedSheets = 273;
constexpr core::SettingId kPageLayout = 341;

constexpr LONG kSimplex = 1;
constexpr LONG kGrayscale = 1;

// Everything a question about the page's settings needs.
struct PageSettings {
  DEVMODEW* devmode = nullptr;
  core::PrinterData* printerData = nullptr;
  UiSessionState* state = nullptr;
  HMODULE module = nullptr;
};

bool OpenPageSettings(HWND page, PageSettings* s) {
  if (GetDialogSettings(page, &s->devmode, &s->printerData) == 0 || s->devmode == nullptr ||
      s->printerData == nullptr) {
    return false;
  }
  s->state = GetSessionState(page);
  s->module = GetUiResourceModule(page);
  return s->state != nullptr;
}

bool Among(core::SettingId id, std::initializer_list<core::SettingId> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool IsTextSetting(core::SettingId id) { return id == 314 || id == 315 || (id >= 1043 && id <= 1047); }

bool IsNumberSetting(core::SettingId id) {
  return id == 12 || id == 269 || id == 270 || (id >= 281 && id <= 292) || id == 332 || id == 342 || id == 343 ||
         (id >= 384 && id <= 395) || id == 420 || id == 423;
}

// -1 when the setting cannot be read.
LONG Number(const PageSettings& s, core::SettingId id) {
  CurrentValue current;
  if (ReadCurrentValue(id, s.devmode, s.printerData, &current) != core::kSettingOk ||
      current.type == core::kSettingText) {
    return -1;
  }
  return core::ReadSettingValue(current.type, current.pointer());
}

// A value that differs still counts as unchanged where it cannot act on the print.
bool CannotAct(const PageSettings& s, core::SettingId id) {
  const auto is = [&](core::SettingId setting, LONG value) { return Number(s, setting) == value; };
  if (Among(id, {281, 282, 283, 289, 290, 291})) return is(kAdjustPerClass, 0);
  if (Among(id, {284, 292})) return is(kAdjustPerClass, 1);
  if (Among(id, {285, 286, 287, 384, 385, 386, 388, 389, 390, 392, 393, 394})) {
    return is(kColorMode, kGrayscale) || is(kAdjustPerClass, 0);
  }
  if (Among(id, {288, 387, 391, 395})) return is(kColorMode, kGrayscale) || is(kAdjustPerClass, 1);
  if (Among(id, {308, 309, 310, 314, 315})) return is(kMatchingSource, 0);
  if (id == 335) return is(kPagesPerSheet, 0);
  if (id == kOptionsFromDevice) return is(kOptionsFromDevice, 0);
  return false;
}

// The model's default, freed when the holder goes.
struct ModelDefault {
  core::SettingId id = 0;
  WORD type = 0;
  LONG size = 0;
  core::SettingValue value = 0;
  bool held = false;

  bool Fetch(core::ModelDatabase* database, core::SettingId setting) {
    id = setting;
    held = core::GetSettingDefaultById(database, setting, &type, &size, &value) == 1;
    return held;
  }
  ~ModelDefault() {
    if (held) core::FreeSettingDefaultById(id, value, type);
  }
};

// 0 when it cannot be told, else equal (true) or not through *same.
bool SameText(const PageSettings& s, core::SettingId id, bool* same) {
  CurrentValue current;
  if (ReadCurrentValue(id, s.devmode, s.printerData, &current) != core::kSettingOk ||
      current.type != core::kSettingText || current.pointer() == nullptr) {
    return false;
  }
  ModelDefault model;
  if (!model.Fetch(s.state->modelDatabase, id) || model.type != core::kSettingText || model.value == 0) return false;
  *same = lstrcmpW(static_cast<const WCHAR*>(current.pointer()), reinterpret_cast<const WCHAR*>(model.value)) == 0;
  return true;
}

// A custom size is what its spooler form holds, which may have been changed outside the driver.
bool CurrentNumber(const PageSettings& s, core::SettingId id, LONG* value) {
  if (id >= kFirstCustomWidth && id <= kLastCustomLength) {
    const bool width = id < kFirstCustomLength;
    const int slot = id - (width ? kFirstCustomWidth : kFirstCustomLength) + 1;
    LONG formWidth = 0;
    LONG formLength = 0;
    if (!ReadCustomFormSize(s.state->printer, s.state->modelDatabase, slot, &formWidth, &formLength)) return false;
    *value = width ? formWidth : formLength;
    return true;
  }
  CurrentValue current;
  if (ReadCurrentValue(id, s.devmode, s.printerData, &current) != core::kSettingOk ||
      current.type == core::kSettingText) {
    return false;
  }
  *value = core::ReadSettingValue(current.type, current.pointer());
  return true;
}

bool SameNumber(const PageSettings& s, core::SettingId id, bool* same) {
  LONG current = 0;
  if (!CurrentNumber(s, id, &current)) return false;
  ModelDefault model;
  if (!model.Fetch(s.state->modelDatabase, id)) return false;
  switch (model.type) {
    case core::kSettingFlag32:
    case core::kSettingInt32:
    case core::kSettingUInt32: *same = static_cast<DWORD>(current) == static_cast<DWORD>(model.value); break;
    case core::kSettingInt16:
    case core::kSettingUInt16: *same = static_cast<WORD>(current) == static_cast<WORD>(model.value); break;
    default: *same = false; break;
  }
  return true;
}

// ---- The tip ----

struct Tip {
  PageSettings s;
  std::u16string open;
  std::u16string close;
};

// The setting's name (no value) or the value's text: numbers as they are, in tenths for the
// lengths; anything else by the model's name. "-" when there is none, and false when the
// model's name could not be had.
bool SettingTooltipText(const Tip& t, core::SettingId id, const void* value, std::u16string* out) {
  *out = u"-";
  if (value != nullptr && IsNumberSetting(id)) {
    SHORT number = 0;
    std::memcpy(&number, value, sizeof number);
    const LONG divisor = id == 269 || id == 270 || id == 423 ? 10 : 1;
    std::u16string text;
    if (FormatScaledValue(false, &text, divisor, core::kSettingInt16, &number)) *out = text;
    return true;
  }
  core::ModelDatabase* database = t.s.state->modelDatabase;
  if (database == nullptr) return false;
  WCHAR* name = nullptr;
  if (core::GetSettingItemName(&database->main, &database->linked, id, value, &name) != core::kModelDbOk ||
      name == nullptr) {
    return false;
  }
  if (name[0] != 0) *out = name;
  core::TrackedFree(name);
  return true;
}

// The current value's text, or `missing` when there is none.
std::u16string ValueText(const Tip& t, core::SettingId id, const std::u16string& missing) {
  CurrentValue current;
  if (ReadCurrentValue(id, t.s.devmode, t.s.printerData, &current) != core::kSettingOk) return missing;
  std::u16string text;
  return SettingTooltipText(t, id, current.pointer(), &text) ? text : missing;
}

std::u16string Value(const Tip& t, core::SettingId id) { return ValueText(t, id, u"-"); }

std::u16string Name(const Tip& t, core::SettingId id) {
  std::u16string text;
  return SettingTooltipText(t, id, nullptr, &text) ? text : u"\n";
}

std::u16string Bracketed(const Tip& t, const std::u16string& text) { return t.open + text + t.close; }

std::u16string NamedValues(const Tip& t, std::initializer_list<core::SettingId> ids) {
  std::u16string text;
  for (core::SettingId id : ids) text += Bracketed(t, Name(t, id) + Value(t, id));
  return text;
}

std::u16string Values(const Tip& t, std::initializer_list<core::SettingId> ids) {
  std::u16string text;
  for (core::SettingId id : ids) text += Bracketed(t, Value(t, id));
  return text;
}

// The object class a per-class colour adjustment belongs to (1 to 3), or 0.
int AdjustmentClass(core::SettingId id) {
  for (int k = 1; k <= 3; ++k) {
    const auto offset = static_cast<core::SettingId>(k - 1);
    if (Among(id, {static_cast<core::SettingId>(281 + offset), static_cast<core::SettingId>(285 + offset),
                   static_cast<core::SettingId>(289 + offset), static_cast<core::SettingId>(384 + offset),
                   static_cast<core::SettingId>(388 + offset), static_cast<core::SettingId>(392 + offset)})) {
      return k;
    }
  }
  return 0;
}

std::u16string LayoutPieces(const Tip& t) {
  switch (Number(t.s, kPageLayout)) {
    case 1: return Values(t, {342, 343, 344, 345});
    case 2: return Values(t, {352});
    case 3: return Values(t, {416, 417});
    case 4: return Values(t, {418, 419, 420, 421, 422, 423});
    default: return {};
  }
}

std::u16string Pieces(const Tip& t, core::SettingId id) {
  switch (id) {
    case kBindingPosition: {
      std::u16string text = ValueText(t, kBindingPosition, u"\n") + NamedValues(t, {271, 269});
      // A one-sided print has no back.
      if (Number(t.s, kDuplex) != kSimplex) text += NamedValues(t, {kBackMargin});
      return text;
    }
    case kInsertedSheets: return ValueText(t, 396, u"\n") + Values(t, {274});
    case kPageLayout: return ValueText(t, kPageLayout, u"\n") + LayoutPieces(t);
    default: break;
  }
  if (const int k = AdjustmentClass(id); k != 0) {
    return LoadUiString(t.s.module, static_cast<LONG>(kFirstClassHeader + k - 1), kPieceChars) +
           Bracketed(t, Name(t, id) + Value(t, id));
  }
  return Name(t, id) + Bracketed(t, Value(t, id));
}

}  // namespace

WORD SettingDiffersFromDefault(HWND page, core::SettingId id) {
  PageSettings s;
  if (!OpenPageSettings(page, &s)) return kSettingUnknown;
  bool same = false;
  const bool told = IsTextSetting(id) ? SameText(s, id, &same) : SameNumber(s, id, &same);
  if (!told) return kSettingUnknown;
  if (same || CannotAct(s, id)) return kSettingUnchanged;
  return kSettingChanged;
}

std::u16string ChangedTooltipText(HWND page, LONG buttonId) {
  Tip t;
  if (!OpenPageSettings(page, &t.s)) return {};
  t.open = LoadUiString(t.s.module, kPieceOpen, kPieceChars);
  t.close = LoadUiString(t.s.module, kPieceClose, kPieceChars);
  std::u16string text;
  for (core::SettingId id : ButtonMarkSettings(buttonId)) {
    if (SettingDiffersFromDefault(page, id) == kSettingChanged) text += Pieces(t, id);
    if (text.size() > static_cast<std::size_t>(kChangedTipChars)) break;
  }
  text.resize(std::min<std::size_t>(text.size(), kChangedTipChars));
  return text;
}

}  // namespace lumo::ui

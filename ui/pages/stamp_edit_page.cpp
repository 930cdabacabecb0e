// The stamp page's procedure and the handlers of its editing controls: text, size, style,
// colour, centring, position and the status line. A change that would make the stamp's text
// wider than the page is refused with the status line's word for it.
#include <string>

#include "item_kinds.h"
#include "list_items.h"
#include "page_helpers.h"
#include "lumo/core/settings.h"
#include "stamp_page.h"
#include "stamp_preview_control.h"
#include "stamp_settings.h"
#include "ui_text.h"
#include "win32/kernel.h"

namespace lumo::ui {
namespace {

constexpr WORD kStampOffsetX = 364;
constexpr WORD kStampOffsetY = 365;
constexpr int kStatusControl = 16137;
constexpr LONG kStatusMovable = 11910;
constexpr LONG kStatusPlaced = 11915;
constexpr LONG kTooWideForSize = 11912;
constexpr LONG kTooWideForText = 11913;
constexpr LONG kTooWideForStyle = 11914;
constexpr int kCaptionString = 265;
constexpr int kCaptionChars = 47;
constexpr int kMessageChars = 255;
constexpr int kHoverCursor = 11920;
constexpr int kDragCursor = 11921;
constexpr int kTextChars = 64;

// The current stamp with one change, to ask whether it would still fit.
StampFields WithText(PageContext* c, const std::u16string& text) {
  StampFields fields = ReadStampRecord(*StampDevmode(c)).fields;
  std::fill(std::begin(fields.text), std::end(fields.text), u'\0');
  text.copy(fields.text, kStampTextChars - 1);
  return fields;
}

// A refused value: the status line says why, and the control shows the stored value again.
LONG Refuse(PageContext* c, HWND control, LONG stringId, const std::u16string& stored) {
  ShowStampStatus(c, stringId);
  SetFocus(control);
  SetWindowTextW(control, stored.c_str());
  return 0;
}

std::u16string Digits(long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The size typed in points as the setting's tenths, or false for a text that is no number or a
// size no setting could hold (the edit's own range check refuses those).
bool ReadPointsAsTenths(const std::u16string& text, WORD* tenths) {
  std::string narrow;
  for (char16_t ch : text) narrow.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
  LONG points = 0;
  if (ParseInt32Text(narrow.c_str(), &points) == 0 || points < 0 || points > 0xFFFF / 10) return false;
  *tenths = static_cast<WORD>(points * 10);
  return true;
}

}  // namespace

core::DriverDevmode* StampDevmode(const PageContext* c) { return reinterpret_cast<core::DriverDevmode*>(c->devmode); }

void InvalidateStampPreview(const PageContext* c) {
  if (HWND preview = GetDlgItem(c->window, kStampPreviewControl)) InvalidateRect(preview, nullptr, TRUE);
}

void ShowStampStatus(PageContext* c, LONG stringId) {
  HWND status = GetDlgItem(c->window, kStatusControl);
  if (status == nullptr) return;
  SetWindowTextW(status, stringId < 0 ? u"" : ResourceText(GetUiResourceModule(c->window), stringId, 255).c_str());
}

void RefreshStampStatus(PageContext* c) {
  const StampRecord stamp = ReadStampRecord(*StampDevmode(c));
  ShowStampStatus(c, stamp.centered != 0 || stamp.fields.fourCorners != 0 ? kStatusPlaced : kStatusMovable);
}

int ShowStampMessage(HWND window, LONG stringId) {
  if (stringId == kNoString) return 0;
  const HMODULE module = GetUiResourceModule(window);
  const std::u16string text = ResourceText(module, stringId, kMessageChars);
  if (text.empty()) return 0;
  const std::u16string caption = ResourceText(module, kCaptionString, kCaptionChars);
  MessageBoxW(window, text.c_str(), caption.c_str(), MB_ICONWARNING);
  return 1;
}

INT_PTR CALLBACK StampPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The page's own cursors for the preview; without them the arrow stands in.
    const HMODULE module = GetUiResourceModule(window);
    ResetStampPreview();
    SetStampPreviewCursors(LoadCursorW(module, MAKEINTRESOURCEW(kHoverCursor)),
                           LoadCursorW(module, MAKEINTRESOURCEW(kDragCursor)));
  } else if (message == WM_DESTROY) {
    SetStampPreviewCursors(nullptr, nullptr);
  }
  return PropertyPageProc(window, message, wParam, lParam, kStampGroupNumber);
}

LONG StampStatusItemHandler(PageContext* c, UINT message, WPARAM wParam, LPARAM lParam, ItemRecord* item) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const bool entered = message == WM_NOTIFY && header != nullptr && header->code == PSN_SETACTIVE;
  if (!entered && message != UM_REFRESHITEMS && message != UM_RESETITEMS) {
    return ForwardToKindDefault(c, message, wParam, lParam, item);
  }
  WORD resolution = 0;
  if (GetItemSettingState(item, &resolution) != 0) {
    ShowStampStatus(c, kNoString);
  } else {
    RefreshStampStatus(c);
  }
  return 0;
}

LONG StampTextItemHandler(PageContext* c, UINT message, WPARAM wParam, LPARAM lParam, ItemRecord* item) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) RefreshStampStatus(c);
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    HWND edit = GetDlgItem(c->window, item->controlId);
    const std::u16string typed = ControlText(edit, kTextChars);
    const std::u16string stored(StampText(ReadStampRecord(*StampDevmode(c)).fields));
    if (typed != stored) {
      if (!StampFitsPage(c->window, WithText(c, typed))) return Refuse(c, edit, kTooWideForText, stored);
      RefreshStampStatus(c);
    }
    InvalidateStampPreview(c);
  }
  return ForwardToKindDefault(c, message, wParam, lParam, item);
}

LONG StampSizeItemHandler(PageContext* c, UINT message, WPARAM wParam, LPARAM lParam, ItemRecord* item) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) RefreshStampStatus(c);
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    HWND edit = GetDlgItem(c->window, item->controlId);
    StampFields fields = ReadStampRecord(*StampDevmode(c)).fields;
    WORD tenths = 0;
    if (ReadPointsAsTenths(ControlText(edit, kTextChars), &tenths) && tenths != fields.size) {
      const WORD stored = fields.size;
      fields.size = tenths;
      if (!StampFitsPage(c->window, fields)) {
        return Refuse(c, edit, kTooWideForSize, Digits(stored / 10));
      }
      RefreshStampStatus(c);
    }
    InvalidateStampPreview(c);
  }
  return ForwardToKindDefault(c, message, wParam, lParam, item);
}

LONG StampSizeSpinItemHandler(PageContext* c, UINT message, WPARAM wParam, LPARAM lParam, ItemRecord* item) {
  if (message == WM_VSCROLL) {
    HWND spin = GetDlgItem(c->window, item->controlId);
    StampFields fields = ReadStampRecord(*StampDevmode(c)).fields;
    const auto position = static_cast<SHORT>(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)));
    if (position * 10 != fields.size) {
      const WORD stored = fields.size;
      fields.size = static_cast<WORD>(position * 10);
      if (!StampFitsPage(c->window, fields)) {
        ShowStampStatus(c, kTooWideForSize);
        SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(stored / 10, 0));
      } else {
        RefreshStampStatus(c);
      }
    }
    InvalidateStampPreview(c);
  }
  return ForwardToKindDefault(c, message, wParam, lParam, item);
}

LONG StampStyleItemHandler(PageContext* c, UINT message, WPARAM wParam, LPARAM lParam, ItemRecord* item) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_KILLFOCUS) RefreshStampStatus(c);
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK) {
    HWND combo = GetDlgItem(c->window, item->controlId);
    OptionList* list = GetItemOptionList(item, 0);
    const LONG row = static_cast<LONG>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const LONG target = ListRowTarget(combo, row);
    const OptionEntry* entry = list != nullptr && target >= 0 ? GetOptionEntry(list, static_cast<WORD>(target)) : nullptr;
    StampFields fields = ReadStampRecord(*StampDevmode(c)).fields;
    if (entry != nullptr && static_cast<WORD>(entry->value) != fields.style) {
      const WORD stored = fields.style;
      fields.style = static_cast<WORD>(entry->value);
      if (!StampFitsPage(c->window, fields)) {
        ShowStampStatus(c, kTooWideForStyle);
        // The old value's row again, and nothing stored.
        for (WORD n = 0; list != nullptr && n < list->count; ++n) {
          const OptionEntry* candidate = GetOptionEntry(list, n);
          if (candidate != nullptr && static_cast<WORD>(candidate->value) == stored) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(ListTargetRow(combo, n)), 0);
          }
        }
        InvalidateStampPreview(c);
        return 0;
      }
      RefreshStampStatus(c);
    }
    const LONG result = ForwardToKindDefault(c, message, wParam, lParam, item);
    InvalidateStampPreview(c);
    return result;
  }
  return ForwardToKindDefault(c, message, wParam, lParam, item);
}

LONG StampColorItemHandler(PageContext* c, UINT message, WPARAM wParam, LPARAM lParam, ItemRecord* item) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK) InvalidateStampPreview(c);
  return ForwardToKindDefault(c, message, wParam, lParam, item);
}

LONG StampPositionItemHandler(PageContext* c, UINT message, WPARAM wParam, LPARAM lParam, ItemRecord* item) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) InvalidateStampPreview(c);
  return ForwardToKindDefault(c, message, wParam, lParam, item);
}

// A centred stamp has no offsets: both go to 0 before the box's own handling stores it.
LONG StampCenteredItemHandler(PageContext* c, UINT message, WPARAM wParam, LPARAM lParam, ItemRecord* item) {
  if (message == WM_COMMAND && IsDlgButtonChecked(c->window, item->controlId) == BST_CHECKED) {
    const LONG zero = 0;
    core::SetSetting(kStampOffsetX, c->devmode, c->printerData, core::kSettingInt32, sizeof zero, &zero);
    core::SetSetting(kStampOffsetY, c->devmode, c->printerData, core::kSettingInt32, sizeof zero, &zero);
    InvalidateStampPreview(c);
  }
  return ForwardToKindDefault(c, message, wParam, lParam, item);
}

}  // namespace lumo::ui

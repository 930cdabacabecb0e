// The changed-from-default marks' windows: the table of marked buttons and their settings, the
// frame each button gets at page initialisation and how it is drawn, the paper and colour pages'
// tooltips, and the page framework's calls into them.
#include "changed_marks.h"

#include <algorithm>
#include <array>
#include <span>

#include "feature_hooks.h"
#include "page_framework.h"
#include "win32/comctl.h"
#include "win32/gdi.h"
#include "win32/user.h"

namespace lumo::ui {
namespace {

// WS_CHILD | WS_VISIBLE | SS_OWNERDRAW: a frame nobody else paints.
constexpr DWORD kFrameStyle = 0x5000000D;
constexpr int kTipDelayMillis = 500;

constexpr core::SettingId kExtendedArea[] = {432};
constexpr core::SettingId kPageLayout[] = {341};
constexpr core::SettingId kBinding[] = {268};
constexpr core::SettingId kColourAdjustment[] = {284, 281, 282, 283, 288, 285, 286, 287, 292, 289, 290, 291,
                                                 387, 384, 385, 386, 391, 388, 389, 390, 395, 392, 393, 394};
constexpr core::SettingId kColourMatching[] = {308, 309, 310, 315};
constexpr core::SettingId kQuality[] = {513, 512, 515, 544};
constexpr core::SettingId kUserPaper[] = {1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040,
                                          1041, 1042, 1043, 1044, 1045, 1046, 1047};
constexpr core::SettingId kOptionsFromDevice[] = {1093};
constexpr core::SettingId kPrintPosition[] = {335, 260};

struct ButtonMark {
  LONG buttonId;
  LONG group;
  std::span<const core::SettingId> settings;
  HWND frame = nullptr;
  WNDPROC staticProcedure = nullptr;  // the frame's own procedure, under the painting
};

// Process-wide, as the sheets are: one sheet at a time per process.
std::array<ButtonMark, 9>& Marks() {
  static std::array<ButtonMark, 9> marks{{
      {12428, 0, kExtendedArea},
      {1004, 0, kPageLayout},
      {1002, 2, kBinding},
      {1087, 1, kColourAdjustment},
      {1088, 1, kColourMatching},
      {1089, 1, kQuality},
      {1065, 6, kUserPaper},
      {12150, 7, kOptionsFromDevice},
      {1003, 0, kPrintPosition},
  }};
  return marks;
}

ButtonMark* FindMark(LONG buttonId) {
  for (ButtonMark& mark : Marks())
    if (mark.buttonId == buttonId) return &mark;
  return nullptr;
}

ButtonMark* FindMarkOfFrame(HWND frame) {
  for (ButtonMark& mark : Marks())
    if (mark.frame == frame && frame != nullptr) return &mark;
  return nullptr;
}

// The buttons that explain their marks in a tooltip.
std::span<const LONG> TooltipButtons(LONG group) {
  static constexpr LONG kPaper[] = {12428, 1004};
  static constexpr LONG kColour[] = {1087, 1088, 1089};
  if (group == 0) return kPaper;
  if (group == 1) return kColour;
  return {};
}

// A ring round the button in the mark's colour while its settings differ, else in the page's
// own colour; the inside is the button's and is left alone.
void PaintFrame(HWND frame, const ButtonMark& mark) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(frame, &paint);
  if (dc == nullptr) return;
  const HWND page = GetParent(frame);
  const HWND button = GetDlgItem(page, mark.buttonId);
  const bool marked = button != nullptr && IsWindowVisible(button) && ButtonSettingsChanged(page, mark.buttonId) != 0;
  const HBRUSH brush = marked ? CreateSolidBrush(kChangedMarkColour) : GetSysColorBrush(COLOR_BTNFACE);
  RECT ring{};
  GetClientRect(frame, &ring);
  for (int i = 0; i < kChangedMarkWidth; ++i) {
    FrameRect(dc, &ring, brush);
    InflateRect(&ring, -1, -1);
  }
  if (marked) DeleteObject(brush);
  EndPaint(frame, &paint);
}

LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  const ButtonMark* mark = FindMarkOfFrame(frame);
  if (mark == nullptr || mark->staticProcedure == nullptr) return DefWindowProcW(frame, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintFrame(frame, *mark); return 0;
    default: return CallWindowProcW(mark->staticProcedure, frame, message, wParam, lParam);
  }
}

void CreateButtonMark(HWND page, ButtonMark& mark) {
  // A frame whose page went away without telling is no frame.
  if (mark.frame != nullptr && IsWindow(mark.frame)) return;
  mark.frame = nullptr;
  const HWND button = GetDlgItem(page, mark.buttonId);
  RECT pageRect{};
  RECT at{};
  if (button == nullptr || !GetWindowRect(page, &pageRect) || !GetWindowRect(button, &at)) return;
  OffsetRect(&at, -pageRect.left, -pageRect.top);
  InflateRect(&at, kChangedMarkWidth, kChangedMarkWidth);
  const HWND frame = CreateWindowExW(0, u"static", u"\n\n\n", kFrameStyle, at.left, at.top, at.right - at.left,
                                     at.bottom - at.top, page, nullptr, nullptr, nullptr);
  if (frame == nullptr) return;
  // First among the page's children: the button is drawn over the frame's inside, and only the
  // ring round it shows.
  SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  mark.frame = frame;
  mark.staticProcedure =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameProc)));
  InvalidateRect(frame, nullptr, TRUE);
}

}  // namespace

std::span<const core::SettingId> ButtonMarkSettings(LONG buttonId) {
  const ButtonMark* mark = FindMark(buttonId);
  return mark != nullptr ? mark->settings : std::span<const core::SettingId>{};
}

int CreateButtonMarks(HWND page, LONG group) {
  bool any = false;
  for (ButtonMark& mark : Marks()) {
    if (mark.group != group) continue;
    any = true;
    CreateButtonMark(page, mark);
  }
  return any ? 1 : 0;
}

void DestroyButtonMarks() {
  for (ButtonMark& mark : Marks()) {
    if (mark.frame != nullptr && IsWindow(mark.frame)) DestroyWindow(mark.frame);
    mark.frame = nullptr;
    mark.staticProcedure = nullptr;
  }
}

BOOL RedrawButtonMark(LONG buttonId) {
  const ButtonMark* mark = FindMark(buttonId);
  if (mark == nullptr || mark->frame == nullptr) return FALSE;
  return InvalidateRect(mark->frame, nullptr, TRUE);
}

void CreateButtonTooltips(HWND page, LONG group) {
  const std::span<const LONG> buttons = TooltipButtons(group);
  if (buttons.empty()) return;
  const HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, page, nullptr, nullptr, nullptr);
  if (tip == nullptr) return;
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(kTipDelayMillis, 0));
  for (LONG id : buttons) {
    const HWND button = GetDlgItem(page, id);
    if (button == nullptr) continue;
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = page;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

int ButtonSettingsChanged(HWND page, LONG buttonId) {
  bool changed = false;
  // Every setting is asked, as the tip lists them all.
  for (core::SettingId id : ButtonMarkSettings(buttonId))
    if (SettingDiffersFromDefault(page, id) == kSettingChanged) changed = true;
  return changed ? 1 : 0;
}

int BuildChangedTooltip(HWND page, LONG buttonId, NMTTDISPINFOW* info) {
  if (info == nullptr) return 0;
  const std::u16string text = ChangedTooltipText(page, buttonId);
  const std::size_t chars = std::min<std::size_t>(text.size(), std::size(info->szText) - 1);
  text.copy(info->szText, chars);
  info->szText[chars] = 0;
  info->lpszText = info->szText;
  return 1;
}

// ---- The page framework's calls ----

void CreateChangedMarkFrames(PageContext* context) {
  if (context != nullptr) CreateButtonMarks(context->window, context->pageGroup);
}

void DestroyChangedMarkFrames(PageContext*) { DestroyButtonMarks(); }

void CreateChangedMarkTooltips(PageContext* context) {
  if (context != nullptr) CreateButtonTooltips(context->window, context->pageGroup);
}

bool ChangedMarkTooltipText(PageContext* context, NMHDR* header) {
  if (context == nullptr || header == nullptr) return false;
  const LONG buttonId = GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom));
  if (ButtonSettingsChanged(context->window, buttonId) == 0) return false;
  return BuildChangedTooltip(context->window, buttonId, reinterpret_cast<NMTTDISPINFOW*>(header)) != 0;
}

void RedrawChangedMark(PageContext*, LONG controlId) { RedrawButtonMark(controlId); }

}  // namespace lumo::ui

// The picture controls: which painter draws each, over which background and how, and the paint
// of one control.
#include <array>

#include "adjust_preview.h"
#include "feature_stubs.h"
#include "layout_composer.h"
#include "page_internal.h"
#include "picture_draw.h"
#include "picture_painters.h"
#include "win32/comctl.h"
#include "win32/user.h"

namespace lumo::ui {
namespace {

PainterStatus ComposeLayout(HMODULE module, HWND control, LONG controlId, DEVMODEW* devmode, core::PrinterData*,
                            UiSessionState*, BitmapPiece** pieces) {
  return ComposeLayoutImage(module, GetParent(control), controlId, devmode, pieces);
}

const COLORREF kButtonFace = 0xFFFFFFFFu;  // stands for GetSysColor(COLOR_BTNFACE) in the table

constexpr std::array<PictureControl, 13> kPictureControls{{
    {1186, ComposeLayout, true, kPatternBackground},
    {1354, ComposeLayout, true, kPatternBackground},
    {1212, ComposeLayout, true, kButtonFace},
    {1340, ComposeLayout, true, kButtonFace},
    {1187, PaintModelIllustrations, true, kButtonFace},
    {1310, PaintModelIllustrations, true, kButtonFace},
    {1217, PaintModelPicture, true, kButtonFace},
    {3002, PaintPaperTypePicture, true, kButtonFace},
    {1282, PaintAdjustPreview, false, 0},
    {1285, PaintColorModePicture, false, 0},
    {12015, PaintStaplePicture, false, 0},
    {12422, PaintPrintAreaPicture, false, 0},
    {1650, nullptr, false, kPatternBackground},
}};

constexpr LONG kAdjustPreviewControl = 1282;
constexpr LONG kPagePicture = 1186;
constexpr LONG kModelValueIcon = 1830;
constexpr std::array<LONG, 4> kLayoutIcons{1199, 1205, 5025, 5026};

void SetIcons(const PageContext* c, HMODULE module, LONG controlId) {
  for (LONG id : kLayoutIcons) {
    if (id == controlId) SetLayoutIcon(module, c->window, controlId, c->devmode, c->printerData);
  }
  if (controlId == kModelValueIcon) SetModelValueIcon(module, c->window, controlId, c->devmode, c->printerData);
}

void Invalidate(const PageContext* c, LONG controlId) {
  if (HWND control = GetDlgItem(c->window, static_cast<int>(controlId)); control != nullptr) {
    InvalidateRect(control, nullptr, FALSE);
  }
}

}  // namespace

LONG PictureItemHandler(PageContext* c, UINT message, WPARAM, LPARAM lParam, ItemRecord* item) {
  if (c == nullptr || item == nullptr) return 0;
  HMODULE module = GetUiResourceModule(c->window);
  UiSessionState* state = GetSessionState(c->window);
  if (module == nullptr || state == nullptr) return 0;
  const LONG id = item->controlId;
  const bool painted = FindPictureControl(id) != nullptr;
  if (message == WM_INITDIALOG && painted) {
    if (id == kAdjustPreviewControl && state->adjustPreview == nullptr) LoadAdjustPreviewBitmap(module, state);
    HWND control = GetDlgItem(c->window, static_cast<int>(id));
    if (control == nullptr) return 0;
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    if (own == bmp_ControlPaintProc) return 0;
    if (state->pictureWindowProc == nullptr) state->pictureWindowProc = own;
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(bmp_ControlPaintProc));
  } else if (message == UM_REFRESHITEMS) {
    if (painted) Invalidate(c, id);
    SetIcons(c, module, id);
  } else if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || header->code != PSN_SETACTIVE) return 0;
    SetIcons(c, module, id);
    if (id == kPagePicture) Invalidate(c, id);
  }
  return 0;
}

LRESULT CALLBACK bmp_ControlPaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND parent = GetParent(window);
  UiSessionState* state = GetSessionState(parent);
  // Without the session there is no remembered procedure: the system's default still answers.
  if (state == nullptr || state->pictureWindowProc == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_PAINT) {
    HMODULE module = GetUiResourceModule(parent);
    const LONG id = GetDlgCtrlID(window);
    if (module == nullptr || id == 0) return 0;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    DEVMODEW* devmode = nullptr;
    core::PrinterData* printerData = nullptr;
    if (dc != nullptr && GetDialogSettings(parent, &devmode, &printerData) != 0) {
      PaintControlPicture(module, window, dc, devmode, printerData, state);
    }
    EndPaint(window, &paint);
  }
  return CallWindowProcW(state->pictureWindowProc, window, message, wParam, lParam);
}

const PictureControl* FindPictureControl(LONG controlId) {
  for (const PictureControl& control : kPictureControls) {
    if (control.controlId == controlId) return &control;
  }
  return nullptr;
}

PainterStatus PaintControlPicture(HMODULE module, HWND control, HDC dc, DEVMODEW* devmode,
                                  core::PrinterData* printerData, UiSessionState* state) {
  const LONG controlId = GetDlgCtrlID(control);
  const PictureControl* entry = FindPictureControl(controlId);
  if (entry == nullptr) return kPainterMissingArgument;
  if (entry->painter == nullptr) return PaintLabelControl(module, control);
  BitmapPiece* pieces = nullptr;
  PainterStatus status = entry->painter(module, control, controlId, devmode, printerData, state, &pieces);
  if (status == kPainterDrawn) {
    const COLORREF background = entry->background == kButtonFace ? GetSysColor(COLOR_BTNFACE) : entry->background;
    status = DrawBitmapPieces(module, control, dc, pieces, entry->transparent, background);
  }
  FreeBitmapPieces(pieces);
  return status;
}

}  // namespace lumo::ui

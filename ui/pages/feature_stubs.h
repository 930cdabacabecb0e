// Handlers and dialog procedures of the feature pages that the page tables name: the pictures'
// in picture_controls.cpp, the colour pages and the device dialogs in their own files, the stamp
// page's and the saved-settings page's in stamp_page.h and user_settings_page.h.
#pragma once

#include "page_framework.h"
#include "stamp_page.h"
#include "stamp_preview_control.h"
#include "user_settings_page.h"

namespace lumo::ui {

// Pictures of the pages (illustrations): the handler subclasses the painted controls with
// bmp_ControlPaintProc, which draws each from the current settings.
LONG PictureItemHandler(PageContext* c, UINT message, WPARAM wParam, LPARAM lParam, ItemRecord* item);
LRESULT CALLBACK bmp_ControlPaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Pages of the nested colour sheet that run their own controls.
INT_PTR CALLBACK ColorBalancePageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ColorCorrectionPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The file dialog for an ICC profile: non-zero when a checked path (at most 129 characters with
// the terminator) was stored in `destination`, 0 when the user gave up.
int BrowseIcmProfile(HWND owner, HMODULE module, WCHAR* destination);

// Dialogs of the device settings page that run their own controls.
INT_PTR CALLBACK FontSubstDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CustomPaperDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace lumo::ui

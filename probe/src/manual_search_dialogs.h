// What the manual search dialogs share: their procedures, the number fields of an IPv4 address,
// the acquiring of the chosen device and the dispatch of a search dialog's messages.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "lumoplug.h"
#include "probe_state.h"
#include "worker.h"
#include "win32/base.h"
#include "win32/user.h"

namespace lumo::probe {

// Ends a search dialog to go back to the searching method dialog.
inline constexpr INT_PTR kBackToMethod = 4000;

INT_PTR CALLBACK SearchPrinterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SearchByBroadcastDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SearchByAddressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The four number fields of an IPv4 address: the text each held before the last change, so
// that a number above 255 can be refused while typing.
class NumberFields {
 public:
  NumberFields(HWND dialog, std::array<int, 4> ids) : dialog_(dialog), ids_(ids) {}
  // Limits each field to 3 characters and shows the texts. They are taken by value: each field
  // set sends EN_CHANGE, whose handler stores Texts() over the kept numbers a caller passes.
  void Init(std::array<std::u16string, 4> texts);
  void Enable(bool enable) const;
  // Handles EN_CHANGE of a field: true when `id` is one of them.
  bool OnChange(int id);
  std::array<std::u16string, 4> Texts() const;
  // The address of four numbers of 1 to 3 digits up to 255, each written without leading
  // zeros; false when any is empty, too long, not digits or above 255.
  bool Address(std::string* address) const;

 private:
  HWND dialog_;
  std::array<int, 4> ids_;
  std::array<std::u16string, 4> previous_{};
  bool restoring_ = false;
};

std::u16string ItemText(HWND dialog, int id);

// The worker that connects to a chosen device with MarkOptions.
WorkerResult AcquirDeviceThread(Plugin& plugin, const std::string& address, QNVProtocolType protocol,
                                const std::string& requestedId, bool searchAll, const std::atomic<bool>& stop);

// Disables the dialog, connects to state.szSearchAddr with MarkOptions under the searching
// dialog and, when that succeeded, answers the request; enables the dialog again. The status.
int AcquireDevice(ProbeState& state, HWND dialog, QNVProtocolType protocol);

// The "Invalid network address." box.
void ShowInvalidAddress(const ProbeState& state, HWND owner);

// Back and Cancel of a search dialog: true when `id` was one of them and ended the dialog.
bool EndSearchDialog(HWND dialog, ProbeState& state, int id);

// A search dialog's own state, kept in its window for its lifetime: made at WM_INITDIALOG from
// the ProbeState the dialog was opened with, freed at WM_DESTROY. Null once it is gone.
template <typename T>
T* SearchDialogState(HWND dialog, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* made = new T(dialog, *reinterpret_cast<ProbeState*>(lParam));
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(made));
    return made;
  }
  auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_DESTROY && self != nullptr) {
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    delete self;
    return nullptr;
  }
  return self;
}

// What sets one search dialog apart from the other; SearchDialogProc does what both do alike.
// `T` keeps the dialog's `state`, its address `numbers` and whether `ipx` is chosen.
template <typename T>
struct SearchDialogKind {
  int tcpipButton;
  int ipxButton;
  int ManualSearchMemory::*protocol;                          // 0 TCP/IP, 1 IPX
  std::array<std::u16string, 4> ManualSearchMemory::*numbers;  // the address numbers kept
  void (*init)(HWND dialog, T& self);                         // after the shared start
  void (*protocolShown)(HWND dialog, const T& self);          // controls that follow the protocol
  void (*fieldChanged)(HWND dialog, T& self, int id);         // an edit besides the numbers, or null
  bool (*command)(HWND dialog, T& self, int id);              // the dialog's own buttons, or null
  void (*ok)(HWND dialog, T& self);
};

// A search dialog's procedure: its state made and freed, the protocol buttons, the address
// numbers kept as they are typed, OK, and Back and Cancel.
template <typename T>
INT_PTR SearchDialogProc(const SearchDialogKind<T>& kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  T* self = SearchDialogState<T>(dialog, message, lParam);
  if (self == nullptr) return FALSE;
  ProbeState& state = self->state;
  if (message == WM_INITDIALOG) {
    state.bAbortSearch = kStatusOtherFailure;
    // Only an address being wanted rules IPX out.
    self->ipx = !state.wADCEWS && state.memory.*kind.protocol == 1;
    if (state.wADCEWS) EnableWindow(GetDlgItem(dialog, kind.ipxButton), FALSE);
    CheckRadioButton(dialog, kind.tcpipButton, kind.ipxButton, self->ipx ? kind.ipxButton : kind.tcpipButton);
    self->numbers.Init(state.memory.*kind.numbers);
    kind.init(dialog, *self);
    kind.protocolShown(dialog, *self);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == EN_CHANGE) {
    if (self->numbers.OnChange(id)) {
      state.memory.*kind.numbers = self->numbers.Texts();
    } else if (kind.fieldChanged != nullptr) {
      kind.fieldChanged(dialog, *self, id);
    }
    return TRUE;
  }
  if (id == kind.tcpipButton || id == kind.ipxButton) {
    self->ipx = IsDlgButtonChecked(dialog, kind.ipxButton) == BST_CHECKED;
    state.memory.*kind.protocol = self->ipx ? 1 : 0;
    kind.protocolShown(dialog, *self);
    return TRUE;
  }
  if (id == IDOK) {
    kind.ok(dialog, *self);
    return TRUE;
  }
  if (kind.command != nullptr && kind.command(dialog, *self, id)) return TRUE;
  return EndSearchDialog(dialog, state, id) ? TRUE : FALSE;
}

}  // namespace lumo::probe

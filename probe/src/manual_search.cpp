// The manual search's dialog chain, the searching method dialog, and what the two search
// dialogs share: their address fields and the acquiring of a device.
#include "manual_search.h"

#include "auto_search.h"
#include "manual_search_dialogs.h"
#include "messages.h"
#include "resources/probe_ids.h"
#include "win32/user.h"
#include "worker.h"

namespace lumo::probe {

namespace {

constexpr int kNumberChars = 3;
constexpr int kNumberMax = 255;

ProbeState* StateOf(HWND dialog) { return reinterpret_cast<ProbeState*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// 1 to 3 decimal digits: their value; -1 otherwise.
int NumberOf(const std::u16string& text) {
  if (text.empty() || text.size() > kNumberChars) return -1;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

std::u16string ItemText(HWND dialog, int id) {
  WCHAR text[64] = {};
  const UINT length = GetDlgItemTextW(dialog, id, text, 64);
  return std::u16string(text, length);
}

void NumberFields::Init(std::array<std::u16string, 4> texts) {
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    SendDlgItemMessageW(dialog_, ids_[i], EM_LIMITTEXT, kNumberChars, 0);
    previous_[i] = texts[i];
    restoring_ = true;
    SetDlgItemTextW(dialog_, ids_[i], texts[i].c_str());
    restoring_ = false;
  }
}

void NumberFields::Enable(bool enable) const {
  for (int id : ids_) EnableWindow(GetDlgItem(dialog_, id), enable ? TRUE : FALSE);
}

bool NumberFields::OnChange(int id) {
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] != id) continue;
    if (restoring_) return true;
    const std::u16string text = ItemText(dialog_, id);
    if (NumberOf(text) > kNumberMax) {
      restoring_ = true;
      SetDlgItemTextW(dialog_, id, previous_[i].c_str());
      restoring_ = false;
    } else {
      previous_[i] = text;
    }
    return true;
  }
  return false;
}

std::array<std::u16string, 4> NumberFields::Texts() const {
  std::array<std::u16string, 4> texts;
  for (std::size_t i = 0; i < ids_.size(); ++i) texts[i] = ItemText(dialog_, ids_[i]);
  return texts;
}

bool NumberFields::Address(std::string* address) const {
  std::string joined;
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    const int value = NumberOf(ItemText(dialog_, ids_[i]));
    if (value < 0 || value > kNumberMax) return false;
    if (i != 0) joined += '.';
    joined += std::to_string(value);
  }
  *address = joined;
  return true;
}

WorkerResult AcquirDeviceThread(Plugin& plugin, const std::string& address, QNVProtocolType protocol,
                                const std::string& requestedId, bool searchAll, const std::atomic<bool>& stop) {
  WorkerResult acquired;
  acquired.status = MarkOptions(plugin, address, protocol, requestedId, searchAll, stop);
  return acquired;
}

int AcquireDevice(ProbeState& state, HWND dialog, QNVProtocolType protocol) {
  EnableWindow(dialog, FALSE);
  const bool searchAll = SearchAllMode(state);
  const std::string address = state.szSearchAddr;
  const std::string requestedId = state.lpSysObjectID;
  Plugin& plugin = state.hPlugin;
  WorkerResult result = RunWorker(state, IDD_SEARCHING, dialog, [&](const std::atomic<bool>& stop) {
    return AcquirDeviceThread(plugin, address, protocol, requestedId, searchAll, stop);
  });
  state.bAbortSearch = result.status;
  if (state.bAbortSearch == kStatusSuccess) ADCHasOption(state, dialog);
  EnableWindow(dialog, TRUE);
  if (state.bAbortSearch != kStatusSuccess) SetForegroundWindow(dialog);
  return state.bAbortSearch;
}

void ShowInvalidAddress(const ProbeState& state, HWND owner) {
  ShowMessage(state, owner, IDS_INVALID_ADDRESS, 0, IDS_INVALID_ADDRESS_CAPTION, MB_OK | MB_ICONINFORMATION);
}

bool EndSearchDialog(HWND dialog, ProbeState& state, int id) {
  if (id == IDC_BACK) {
    EndDialog(dialog, kBackToMethod);
    return true;
  }
  if (id == IDCANCEL) {
    state.bAbortSearch = kStatusCancelled;
    EndDialog(dialog, IDCANCEL);
    return true;
  }
  return false;
}

INT_PTR CALLBACK SearchPrinterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ProbeState* state = StateOf(dialog);
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    state = reinterpret_cast<ProbeState*>(lParam);
    CheckRadioButton(dialog, IDC_METHOD_BROADCAST, IDC_METHOD_ADDRESS,
                     state->memory.broadcast ? IDC_METHOD_BROADCAST : IDC_METHOD_ADDRESS);
    return TRUE;
  }
  if (message != WM_COMMAND || state == nullptr) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      state->memory.broadcast = IsDlgButtonChecked(dialog, IDC_METHOD_BROADCAST) == BST_CHECKED;
      EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      state->bAbortSearch = kStatusCancelled;
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

int RunManualSearch(ProbeState& state) {
  for (;;) {
    if (DialogBoxParamW(state.ghInstance, MAKEINTRESOURCEW(IDD_METHOD), state.hMainWnd, SearchPrinterDlgProc,
                        reinterpret_cast<LPARAM>(&state)) != IDOK) {
      break;
    }
    const bool broadcast = state.memory.broadcast;
    const INT_PTR ended =
        DialogBoxParamW(state.ghInstance, MAKEINTRESOURCEW(broadcast ? IDD_BROADCAST : IDD_ADDRESS), state.hMainWnd,
                        broadcast ? SearchByBroadcastDlgProc : SearchByAddressDlgProc, reinterpret_cast<LPARAM>(&state));
    if (ended == kBackToMethod) continue;
    if (ended == IDOK && state.bAbortSearch == kStatusSuccess) return kStatusSuccess;
    break;
  }
  state.bAbortSearch = kStatusCancelled;
  return state.bAbortSearch;
}

}  // namespace lumo::probe

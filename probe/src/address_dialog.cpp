// Dialog 3005, search by network address: a TCP/IP address of four numbers or an IPX network
// and node, then the device there acquired.
#include <cctype>

#include "manual_search_dialogs.h"
#include "messages.h"
#include "resources/probe_ids.h"
#include "text.h"
#include "win32/user.h"

namespace lumo::probe {
namespace {

constexpr int kIpxNetworkDigits = 8;
constexpr int kIpxNodeDigits = 12;
constexpr WCHAR kBackspace = 0x08;
constexpr WCHAR kCtrlV = 0x16;

struct AddressDialog {
  AddressDialog(HWND dialog, ProbeState& probe)
      : state(probe),
        numbers(dialog, {IDC_ADDRESS_NUMBER1, IDC_ADDRESS_NUMBER2, IDC_ADDRESS_NUMBER3, IDC_ADDRESS_NUMBER4}) {}
  ProbeState& state;
  NumberFields numbers;
  bool ipx = false;
};

// Only hexadecimal digits (upper case ones as lower case), backspace and Ctrl+V reach the
// field; the field's own procedure, kept in its user data, does the rest.
LRESULT FilterHexCharacter(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  if (previous == nullptr) return DefWindowProcW(edit, message, wParam, lParam);
  if (message == WM_CHAR) {
    const WPARAM c = wParam;
    if (c >= u'A' && c <= u'F') return CallWindowProcW(previous, edit, message, c - u'A' + u'a', lParam);
    const bool passes = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || c == kBackspace || c == kCtrlV;
    if (!passes) return 0;
  }
  return CallWindowProcW(previous, edit, message, wParam, lParam);
}

LRESULT CALLBACK NewIpxAProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  return FilterHexCharacter(edit, message, wParam, lParam);
}

LRESULT CALLBACK NewIpxBProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  return FilterHexCharacter(edit, message, wParam, lParam);
}

void Subclass(HWND dialog, int id, WNDPROC proc) {
  const HWND edit = GetDlgItem(dialog, id);
  const LONG_PTR previous = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  SetWindowLongPtrW(edit, GWLP_USERDATA, previous);
}

void EnableFields(HWND dialog, const AddressDialog& self) {
  self.numbers.Enable(!self.ipx);
  EnableWindow(GetDlgItem(dialog, IDC_ADDRESS_IPX_NETWORK), self.ipx ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_ADDRESS_IPX_NODE), self.ipx ? TRUE : FALSE);
}

void OnInit(HWND dialog, AddressDialog& self) {
  const ProbeState& state = self.state;
  SendDlgItemMessageW(dialog, IDC_ADDRESS_IPX_NETWORK, EM_LIMITTEXT, kIpxNetworkDigits, 0);
  SendDlgItemMessageW(dialog, IDC_ADDRESS_IPX_NODE, EM_LIMITTEXT, kIpxNodeDigits, 0);
  SetDlgItemTextW(dialog, IDC_ADDRESS_IPX_NETWORK, state.memory.ipxNetwork.c_str());
  SetDlgItemTextW(dialog, IDC_ADDRESS_IPX_NODE, state.memory.ipxNode.c_str());
  Subclass(dialog, IDC_ADDRESS_IPX_NETWORK, NewIpxAProc);
  Subclass(dialog, IDC_ADDRESS_IPX_NODE, NewIpxBProc);
}

void OnIpxChange(HWND dialog, AddressDialog& self, int id) {
  if (id == IDC_ADDRESS_IPX_NETWORK) {
    self.state.memory.ipxNetwork = ItemText(dialog, id);
  } else if (id == IDC_ADDRESS_IPX_NODE) {
    self.state.memory.ipxNode = ItemText(dialog, id);
  }
}

// Exactly `digits` hexadecimal digits, in lower case; false otherwise.
bool HexField(const std::u16string& text, std::size_t digits, std::string* out) {
  if (text.size() != digits) return false;
  out->clear();
  for (char16_t c : text) {
    if (c > 0x7F || !std::isxdigit(static_cast<unsigned char>(c))) return false;
    out->push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return true;
}

void ShowAcquireOutcome(HWND dialog, const ProbeState& state) {
  switch (state.bAbortSearch) {
    case kStatusSearchFailed:
    case kStatusOptionsFailed:
      ShowMessage(state, dialog, IDS_COMMUNICATION_ERROR, 0, IDS_COMMUNICATION_CAPTION, MB_OK | MB_ICONERROR);
      break;
    case kStatusWrongModel:
      ShowMessage(state, dialog, IDS_NOT_THAT_MODEL, 0, IDS_NOT_THAT_MODEL_CAPTION, MB_OK | MB_ICONERROR);
      break;
    case kStatusTimeOut:
      ShowMessage(state, dialog, IDS_TIME_OUT, 0, IDS_TIME_OUT_CAPTION, MB_OK | MB_ICONERROR);
      break;
    default:
      break;
  }
}

void OnOk(HWND dialog, AddressDialog& self) {
  ProbeState& state = self.state;
  std::string address;
  if (self.ipx) {
    std::string network, node;
    if (!HexField(ItemText(dialog, IDC_ADDRESS_IPX_NETWORK), kIpxNetworkDigits, &network) ||
        !HexField(ItemText(dialog, IDC_ADDRESS_IPX_NODE), kIpxNodeDigits, &node)) {
      ShowInvalidAddress(state, dialog);
      return;
    }
    address = network + ":" + node;
  } else if (!self.numbers.Address(&address)) {
    ShowInvalidAddress(state, dialog);
    return;
  }
  state.szSearchAddr = address;
  if (AcquireDevice(state, dialog, self.ipx ? QNVProtocolIpx : QNVProtocolTcpIp) == kStatusSuccess) {
    EndDialog(dialog, IDOK);
    return;
  }
  ShowAcquireOutcome(dialog, state);
}

constexpr SearchDialogKind<AddressDialog> kAddressKind{
    .tcpipButton = IDC_ADDRESS_TCPIP,
    .ipxButton = IDC_ADDRESS_IPX,
    .protocol = &ManualSearchMemory::addressProtocol,
    .numbers = &ManualSearchMemory::addressNumbers,
    .init = OnInit,
    .protocolShown = EnableFields,
    .fieldChanged = OnIpxChange,
    .command = nullptr,
    .ok = OnOk,
};

}  // namespace

INT_PTR CALLBACK SearchByAddressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return SearchDialogProc(kAddressKind, dialog, message, wParam, lParam);
}

}  // namespace lumo::probe

// Dialog 3004, search by broadcast: the protocol, an optional broadcast address of the user's,
// the search under the searching dialog, and the printer chosen from the list.

#include "auto_search.h"
#include "manual_search_dialogs.h"
#include "messages.h"
#include "model_ids.h"
#include "resources/probe_ids.h"
#include "text.h"
#include "win32/user.h"
#include "worker.h"

namespace lumo::probe {
namespace {

constexpr char kTcpIpBroadcast[] = "255.255.255.255";
constexpr char kIpxBroadcast[] = "00000000:ffffffffffff";
// Between a found device's address and its model name in the list.
constexpr char kListGap[] = "      ";

struct BroadcastDialog {
  BroadcastDialog(HWND dialog, ProbeState& probe)
      : state(probe),
        numbers(dialog, {IDC_BROADCAST_NUMBER1, IDC_BROADCAST_NUMBER2, IDC_BROADCAST_NUMBER3, IDC_BROADCAST_NUMBER4}) {}
  ProbeState& state;
  NumberFields numbers;
  bool ipx = false;
};

int VisibleList(const BroadcastDialog& self) { return self.ipx ? IDC_BROADCAST_IPX_LIST : IDC_BROADCAST_TCPIP_LIST; }

// The list of the chosen protocol shows; the numbers are for a TCP/IP address of the user's.
void ShowChoice(HWND dialog, const BroadcastDialog& self) {
  ShowWindow(GetDlgItem(dialog, IDC_BROADCAST_TCPIP_LIST), self.ipx ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(dialog, IDC_BROADCAST_IPX_LIST), self.ipx ? SW_SHOW : SW_HIDE);
  self.numbers.Enable(!self.ipx && self.state.memory.userDefined);
}

void OnInit(HWND dialog, BroadcastDialog& self) {
  CheckDlgButton(dialog, IDC_BROADCAST_USER_DEFINED, self.state.memory.userDefined ? BST_CHECKED : BST_UNCHECKED);
}

void ShowSearchOutcome(HWND dialog, const ProbeState& state) {
  switch (state.bAbortSearch) {
    case kStatusNoneFound:
      ShowMessage(state, dialog, IDS_NONE_FOUND, 0, IDS_NONE_FOUND_CAPTION, MB_OK | MB_ICONERROR);
      break;
    case kStatusTimeOut:
      ShowMessage(state, dialog, IDS_TIME_OUT, 0, IDS_TIME_OUT_CAPTION, MB_OK | MB_ICONERROR);
      break;
    case kStatusOptionsFailed:
    case kStatusInternetFailed:
    case kStatusSystemFailed:
    case kStatusConnectFailed:
    case kStatusWrongModel:
    case kStatusSearchFailed:
      ShowMessage(state, dialog, IDS_COMMUNICATION_ERROR, 0, IDS_COMMUNICATION_CAPTION, MB_OK | MB_ICONERROR);
      break;
    default:
      break;
  }
}

// The broadcast search's worker: the model filter set (or cleared), the search, and one list
// line per device found.
WorkerResult BroadcastSearchThread(Plugin& plugin, const std::string& address, QNVProtocolType protocol, bool filtered,
                                   const std::atomic<bool>& stop) {
  WorkerResult found;
  plugin.ClearFilter();
  if (filtered) {
    for (const char* id : LauncherLongIds()) plugin.AddFilter(id);
  }
  QNVUint16 count = 0;
  if (stop) return found;
  if (!plugin.FindDevices(address.c_str(), protocol, &count)) {
    found.status = kStatusSearchFailed;
    return found;
  }
  found.status = count == 0 ? kStatusNoneFound : kStatusSuccess;
  PluginDevice device;
  for (QNVUint16 i = 0; i < count && !stop && plugin.NextDevice(&device); ++i) {
    found.lines.push_back(std::string(device.address) + kListGap + device.modelName);
  }
  return found;
}

void OnSearch(HWND dialog, BroadcastDialog& self) {
  ProbeState& state = self.state;
  std::string address = self.ipx ? kIpxBroadcast : kTcpIpBroadcast;
  if (!self.ipx && state.memory.userDefined && !self.numbers.Address(&address)) {
    ShowInvalidAddress(state, dialog);
    return;
  }
  const QNVProtocolType protocol = self.ipx ? QNVProtocolIpx : QNVProtocolTcpIp;
  const bool filtered = !SearchAllMode(state);
  Plugin& plugin = state.hPlugin;
  EnableWindow(dialog, FALSE);
  WorkerResult result = RunWorker(state, IDD_SEARCHING, dialog, [&](const std::atomic<bool>& stop) {
    return BroadcastSearchThread(plugin, address, protocol, filtered, stop);
  });
  state.bAbortSearch = result.status;
  if (state.bAbortSearch != kStatusTimeOut && state.bAbortSearch != kStatusCancelled) {
    const HWND list = GetDlgItem(dialog, VisibleList(self));
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : result.lines) {
      const std::u16string text = FromAnsi(line);
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
  }
  ShowSearchOutcome(dialog, state);
  EnableWindow(dialog, TRUE);
  SetForegroundWindow(dialog);
}

void OnOk(HWND dialog, BroadcastDialog& self) {
  ProbeState& state = self.state;
  const HWND list = GetDlgItem(dialog, VisibleList(self));
  const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (row < 0) {
    if (state.wADCEWS) {
      ShowMessage(state, dialog, IDS_ADDRESS_SELECT_PRINTER, 0, IDS_ADDRESS_SELECT_CAPTION, MB_OK | MB_ICONINFORMATION);
    } else {
      ShowMessage(state, dialog, IDS_SELECT_PRINTER, 0, IDS_SELECT_CAPTION, MB_OK | MB_ICONINFORMATION);
    }
    return;
  }
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length < 0) return;
  std::u16string line(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(line.data()));
  line.resize(static_cast<std::size_t>(length));
  std::string address = ToAnsi(line.substr(0, line.find(u' ')));
  if (address.size() >= kAddressBytes) address.resize(kAddressBytes - 1);
  state.szSearchAddr = address;
  if (AcquireDevice(state, dialog, self.ipx ? QNVProtocolIpx : QNVProtocolTcpIp) == kStatusSuccess) {
    EndDialog(dialog, IDOK);
  }
}

// The user-defined address box and the search.
bool OnCommand(HWND dialog, BroadcastDialog& self, int id) {
  switch (id) {
    case IDC_BROADCAST_USER_DEFINED:
      self.state.memory.userDefined = IsDlgButtonChecked(dialog, IDC_BROADCAST_USER_DEFINED) == BST_CHECKED;
      ShowChoice(dialog, self);
      return true;
    case IDC_BROADCAST_SEARCH:
      OnSearch(dialog, self);
      return true;
    default:
      return false;
  }
}

constexpr SearchDialogKind<BroadcastDialog> kBroadcastKind{
    .tcpipButton = IDC_BROADCAST_TCPIP,
    .ipxButton = IDC_BROADCAST_IPX,
    .protocol = &ManualSearchMemory::broadcastProtocol,
    .numbers = &ManualSearchMemory::broadcastNumbers,
    .init = OnInit,
    .protocolShown = ShowChoice,
    .fieldChanged = nullptr,
    .command = OnCommand,
    .ok = OnOk,
};

}  // namespace

INT_PTR CALLBACK SearchByBroadcastDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return SearchDialogProc(kBroadcastKind, dialog, message, wParam, lParam);
}

}  // namespace lumo::probe

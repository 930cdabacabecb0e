// The common property sheet host: it asks a sheet function for its pages and its title, runs
// them as one modal property sheet, and passes the pages' results back to the function.
#include <mutex>
#include <set>
#include <vector>

#include "win32/kernel.h"
#include "win32/shell.h"

namespace {

// One run of the host: the function it serves and the pages that function added.
struct Host {
  PFNPROPSHEETUI function = nullptr;
  PROPSHEETUI_INFO info{};
  std::vector<HPROPSHEETPAGE> pages;
  UINT start = 0;
};

// Handles a function passes back are checked against the runs alive: a made-up or stale one
// is refused rather than followed.
struct LiveHosts {
  std::mutex mutex;
  std::set<Host*> hosts;
};

LiveHosts& Live() {
  static LiveHosts live;
  return live;
}

bool IsLive(Host* host) {
  std::lock_guard lock(Live().mutex);
  return Live().hosts.count(host) != 0;
}

LONG Call(Host& host, WORD reason, LPARAM lParam) {
  host.info.Reason = reason;
  return host.function(&host.info, lParam);
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  auto* host = static_cast<Host*>(hComPropSheet);
  if (!IsLive(host)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      HPROPSHEETPAGE page = function == CPSFUNC_ADD_HPROPSHEETPAGE
                                ? reinterpret_cast<HPROPSHEETPAGE>(lParam1)
                                : CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
      if (page == nullptr) return 0;
      host->pages.push_back(page);
      // The page's handle in the host is the page itself.
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_GET_PAGECOUNT: return static_cast<LONG_PTR>(host->pages.size());
    case CPSFUNC_SET_HSTARTPAGE:
      for (std::size_t i = 0; i < host->pages.size(); ++i)
        if (reinterpret_cast<LPARAM>(host->pages[i]) == lParam1) {
          host->start = static_cast<UINT>(i);
          return 1;
        }
      return 0;
    case CPSFUNC_SET_RESULT: {
      SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), lParam2};
      return Call(*host, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result));
    }
    default: SetLastError(ERROR_NOT_SUPPORTED); return 0;
  }
}

LONG Run(Host& host, HWND owner, LPARAM lParam, LPDWORD result) {
  host.info = PROPSHEETUI_INFO{sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, PSUIINFO_UNICODE,
                               PROPSHEETUI_REASON_INIT, &host, ComPropSheet, lParam, 0, 0};
  // A function that cannot start has cleaned up after itself: it hears nothing more.
  if (Call(host, PROPSHEETUI_REASON_INIT, lParam) <= 0) return ERR_CPSUI_GETLASTERROR;
  if (host.pages.empty()) {
    Call(host, PROPSHEETUI_REASON_DESTROY, 0);
    if (result != nullptr) *result = static_cast<DWORD>(host.info.Result);
    return ERR_CPSUI_NO_PROPSHEETPAGE;
  }
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = owner;
  Call(host, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
  PROPSHEETHEADERW sheet{};
  sheet.dwSize = sizeof sheet;
  sheet.dwFlags = ((header.Flags & PSUIHDRF_PROPTITLE) != 0 ? PSH_PROPTITLE : 0) |
                  ((header.Flags & PSUIHDRF_NOAPPLYNOW) != 0 ? PSH_NOAPPLYNOW : 0);
  sheet.hwndParent = owner;
  sheet.hInstance = header.hInst;
  sheet.pszCaption = header.pTitle;
  sheet.nPages = static_cast<UINT>(host.pages.size());
  sheet.nStartPage = host.start;
  sheet.phpage = host.pages.data();
  // The sheet owns the pages from here and releases them.
  const INT_PTR answer = PropertySheetW(&sheet);
  host.pages.clear();
  Call(host, PROPSHEETUI_REASON_DESTROY, answer > 0 ? 1 : 0);
  if (result != nullptr) *result = static_cast<DWORD>(host.info.Result);
  return answer >= 0 ? static_cast<LONG>(answer) : ERR_CPSUI_GETLASTERROR;
}

}  // namespace

extern "C" LUMO_API LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                                       LPDWORD pResult) {
  if (pfnPropSheetUI == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  Host host;
  host.function = pfnPropSheetUI;
  {
    std::lock_guard lock(Live().mutex);
    Live().hosts.insert(&host);
  }
  const LONG answer = Run(host, hWndOwner, lParam, pResult);
  {
    std::lock_guard lock(Live().mutex);
    Live().hosts.erase(&host);
  }
  // Pages added to a run that never showed them are released here.
  for (HPROPSHEETPAGE page : host.pages) DestroyPropertySheetPage(page);
  return answer;
}

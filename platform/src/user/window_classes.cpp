// Window classes: registration, queries and the predefined control classes.
#include <algorithm>

#include "internal/text.h"
#include "user/controls.h"
#include "user/desktop.h"
#include "user/window_table.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// The predefined classes a dialog template names by ordinal (0x80 ...) or by name. Each
// control's behaviour comes with its own file; until then its windows keep the default
// handling of text and state.
struct SystemClass {
  const char16_t* name;
  // These atoms are fixed by the table; RegisterClassExW draws its own from NextClassAtom instead.
  ATOM atom;
  // Rows may leave out CS_GLOBALCLASS, because EnsureSystemClasses adds it to every entry.
  UINT style;
  int wndExtra;
  WNDPROC proc;
};
constexpr SystemClass kSystemClasses[] = {
    {u"Button", 0x0080, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR), ButtonProc},
    {u"Edit", 0x0081, CS_DBLCLKS | CS_PARENTDC, 0, EditProc},
    {u"Static", 0x0082, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR), StaticProc},
    {u"ListBox", 0x0083, CS_DBLCLKS | CS_PARENTDC, 0, ListBoxProc},
    {u"ScrollBar", 0x0084, CS_DBLCLKS | CS_PARENTDC, 0, ScrollBarProc},
    {u"ComboBox", 0x0085, CS_DBLCLKS | CS_PARENTDC, 0, ComboBoxProc},
    {u"#32770", 0x8002, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA, DefDlgProcW},
    // Common controls get atoms of the registered range, as any class registered at run time.
    {u"msctls_updown32", 0xC000, CS_DBLCLKS | CS_GLOBALCLASS, 0, UpDownProc},
    {u"SysTabControl32", 0xC001, CS_DBLCLKS | CS_GLOBALCLASS, 0, TabControlProc},
    {u"SysListView32", 0xC008, CS_DBLCLKS | CS_GLOBALCLASS, 0, ListViewProc},
    {u"SysTreeView32", 0xC009, CS_DBLCLKS | CS_GLOBALCLASS, 0, TreeViewProc},
    {u"msctls_trackbar32", 0xC002, CS_DBLCLKS | CS_GLOBALCLASS, 0, TrackBarProc},
    {u"tooltips_class32", 0xC003, CS_DBLCLKS | CS_GLOBALCLASS | CS_SAVEBITS, 0, TooltipProc},
};

// The shared pointer keeps the class record alive while the caller works with it, even if the
// class leaves the list meanwhile. A handle with no window gives null, which the callers turn into
// 0.
std::shared_ptr<WindowClass> ClassOfWindow(HWND hwnd) {
  auto window = FindWindowByHandle(hwnd);
  return window ? window->cls : nullptr;
}

}  // namespace

// Fills the shared class list from the table on the first call and does nothing on later ones. It
// takes the class mutex itself, so the functions below call it before they take their own lock.
void EnsureSystemClasses() {
  std::lock_guard lock(ClassMutex());
  auto& classes = Classes();
  // One system entry proves that the whole table is in. The test and the filling share one lock,
  // so two threads cannot both add the classes.
  if (std::any_of(classes.begin(), classes.end(), [](const auto& cls) { return cls->system; })) return;
  for (const SystemClass& entry : kSystemClasses) {
    auto cls = std::make_shared<WindowClass>();
    cls->name = entry.name;
    cls->atom = entry.atom;
    // The stored style differs from the table: GetClassInfoExW reports CS_GLOBALCLASS for Button
    // although its row lacks it.
    cls->style = entry.style | CS_GLOBALCLASS;
    cls->proc = entry.proc;
    cls->wndExtra = entry.wndExtra;
    // This mark does three jobs: it stops a second filling, makes RegisterClassExW refuse the name
    // and keeps UnregisterClassW from removing the class.
    cls->system = true;
    classes.push_back(std::move(cls));
  }
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// Checks the description, then the name, and only then builds and lists the record. Returns the
// new atom, or 0 with the last error set.
LUMO_API ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  // The order of the tests matters: a null name or an atom packed into the pointer must be ruled
  // out before the first character is read through it.
  if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXW) || lpwcx->lpszClassName == nullptr ||
      IS_INTRESOURCE(lpwcx->lpszClassName) || lpwcx->lpszClassName[0] == 0 || lpwcx->cbWndExtra < 0 ||
      lpwcx->cbClsExtra < 0 || lpwcx->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The predefined classes must be listed before the lookup, or a caller could take a name such as
  // "Edit" first.
  EnsureSystemClasses();
  const bool global = (lpwcx->style & CS_GLOBALCLASS) != 0;
  // If the lookup finds a local "Panel" of instance A, instance B may still register a local
  // "Panel" of its own, but not one with CS_GLOBALCLASS.
  auto existing = FindClass(lpwcx->lpszClassName, lpwcx->hInstance);
  // A local class of another instance may share the name; one of the same instance or a
  // global one may not.
  if (existing && (existing->instance == lpwcx->hInstance || global || existing->system ||
                   (existing->style & CS_GLOBALCLASS) != 0)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // The record is filled before it enters the list, so other threads never find a half-built class
  // there.
  auto cls = std::make_shared<WindowClass>();
  // The name is copied, so the caller's buffer need not outlive the call.
  cls->name = std::u16string(lpwcx->lpszClassName, Length16(lpwcx->lpszClassName));
  cls->style = lpwcx->style;
  cls->proc = lpwcx->lpfnWndProc;
  cls->clsExtra = lpwcx->cbClsExtra;
  cls->wndExtra = lpwcx->cbWndExtra;
  cls->instance = lpwcx->hInstance;
  cls->icon = lpwcx->hIcon;
  cls->iconSmall = lpwcx->hIconSm;
  cls->cursor = lpwcx->hCursor;
  cls->background = lpwcx->hbrBackground;
  std::lock_guard lock(ClassMutex());
  // Drawing the atom and listing the class happen under the same lock.
  cls->atom = NextClassAtom();
  Classes().push_back(cls);
  return cls->atom;
}

// Widens the older structure and leaves the remaining checks to RegisterClassExW. Only the null
// pointer has to be caught here, since the fields are read straight away.
LUMO_API ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  if (lpWndClass == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The values are matched by position, so they must follow the member order of WNDCLASSEXW. The
  // last one, the small icon, has no counterpart in WNDCLASSW and stays null.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), lpWndClass->style,        lpWndClass->lpfnWndProc,  lpWndClass->cbClsExtra,
                 lpWndClass->cbWndExtra, lpWndClass->hInstance, lpWndClass->hIcon,        lpWndClass->hCursor,
                 lpWndClass->hbrBackground, lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

LUMO_API BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  auto cls = FindClass(lpClassName, hInstance);
  // A predefined class is reported as if it did not exist, so callers cannot remove it.
  if (!cls || cls->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::lock_guard lock(ClassMutex());
  // A class that still has windows stays registered, and the caller must destroy them first.
  if (cls->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // The comparison is between pointers, not names, so a class of the same name from another
  // instance stays in the list.
  std::erase(Classes(), cls);
  return TRUE;
}

LUMO_API BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
  EnsureSystemClasses();
  auto cls = FindClass(lpszClass, hInstance);
  if (!cls || lpwcx == nullptr) {
    // When the class is unknown and the output pointer is null too, the unknown class is the error
    // reported.
    SetLastError(cls ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The size is written rather than checked, so the caller need not fill it in beforehand.
  lpwcx->cbSize = sizeof(WNDCLASSEXW);
  lpwcx->style = cls->style;
  lpwcx->lpfnWndProc = cls->proc;
  lpwcx->cbClsExtra = cls->clsExtra;
  lpwcx->cbWndExtra = cls->wndExtra;
  lpwcx->hInstance = cls->instance;
  lpwcx->hIcon = cls->icon;
  lpwcx->hCursor = cls->cursor;
  lpwcx->hbrBackground = cls->background;
  // Registration stores no menu name, so there is none to hand back.
  lpwcx->lpszMenuName = nullptr;
  // The name stays valid while the class is registered.
  lpwcx->lpszClassName = cls->name.c_str();
  lpwcx->hIconSm = cls->iconSmall;
  // The atom doubles as the success value, as any nonzero BOOL counts as true.
  return cls->atom;
}

LUMO_API int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  if (IsForeignHandle(hWnd)) return RemoteGetClassName(hWnd, lpClassName, nMaxCount);
  auto cls = ClassOfWindow(hWnd);
  if (!cls) return 0;
  if (lpClassName == nullptr || nMaxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // One place is kept for the terminator. For "Button" and nMaxCount 4, count is min(6, 3) = 3:
  // the buffer gets "But" and the call returns 3. With nMaxCount 1 it gets an empty string and the
  // result is 0.
  const std::size_t count = std::min(cls->name.size(), static_cast<std::size_t>(nMaxCount - 1));
  std::copy_n(cls->name.begin(), count, lpClassName);
  lpClassName[count] = 0;
  return static_cast<int>(count);
}

LUMO_API ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex) {
  auto cls = ClassOfWindow(hWnd);
  if (!cls) return 0;
  switch (nIndex) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(cls->background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(cls->cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(cls->icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(cls->iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(cls->instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(cls->wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(cls->clsExtra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(cls->proc);
    case GCL_STYLE: return cls->style;
    case GCW_ATOM: return cls->atom;
    // A result of 0 is not proof of failure: a class without an icon gives 0 for GCLP_HICON as
    // well.
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}

// Writes to the class record shared by all windows of the class, not to the one window. Fewer
// indexes are accepted than in GetClassLongPtrW: the extra sizes, the module and the atom can be
// read but not changed.
LUMO_API ULONG_PTR WINAPI SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  auto cls = ClassOfWindow(hWnd);
  if (!cls) return 0;
  // The old value has to be fetched before the switch overwrites it.
  const ULONG_PTR previous = GetClassLongPtrW(hWnd, nIndex);
  switch (nIndex) {
    case GCLP_HBRBACKGROUND: cls->background = reinterpret_cast<HBRUSH>(dwNewLong); break;
    case GCLP_HCURSOR: cls->cursor = reinterpret_cast<HCURSOR>(dwNewLong); break;
    case GCLP_HICON: cls->icon = reinterpret_cast<HICON>(dwNewLong); break;
    case GCLP_HICONSM: cls->iconSmall = reinterpret_cast<HICON>(dwNewLong); break;
    // The window picture recognises a group box by comparing this procedure with ButtonProc, so
    // replacing it for Button makes group boxes be placed like ordinary children.
    case GCLP_WNDPROC: cls->proc = reinterpret_cast<WNDPROC>(dwNewLong); break;
    case GCL_STYLE: cls->style = static_cast<UINT>(dwNewLong); break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return previous;
}

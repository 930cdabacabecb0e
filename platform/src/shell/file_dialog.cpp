// GetOpenFileNameW and GetSaveFileNameW: the file dialog with its name edit, the folder's file
// list, the file type combo, OK and Cancel, run modally for the operator; the chosen name is
// checked (folder and file existence, overwriting) as the system checks it.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "internal/text.h"
#include "kernel/paths.h"
#include "shell/dialog_builder.h"
#include "win32/common_dialog_ids.h"
#include "win32/common_dialogs.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

namespace fs = std::filesystem;

// Names longer than this are refused before the dialog opens; no Windows path is longer.
constexpr std::size_t kMaxInitialName = 32767;

// One entry of the file type combo. An empty pattern list matches each file, see ListFiles.
struct Filter {
  std::u16string description;
  std::vector<std::u16string> patterns;
};

// The state of one dialog run. It lives on RunFileDialog's stack, the dialog procedure reaches it
// through DWLP_USER, and WriteResult copies the outcome to the caller's structure once the dialog
// has closed.
struct FileSession {
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  std::u16string folder;  // no trailing backslash, except for a drive's root
  std::vector<Filter> filters;
  // Zero-based index into filters, while the caller's nFilterIndex counts from 1; it stays 0 when
  // there are no filters.
  std::size_t filter = 0;
  std::u16string chosen;  // the full path, once OK has accepted it
  bool readOnly = false;   // the read-only box when OK accepted
};

// Matches the whole name without regard to case. A star tries each possible length, from nothing
// to the rest of the name: for "*.txt" and "a.txt", skipping one character leaves ".txt", which
// matches. A question mark takes exactly one character.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern.front() == u'*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (WildcardMatch(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern.front() != u'?' && FoldCase(pattern.front()) != FoldCase(name.front())) return false;
  return WildcardMatch(pattern.substr(1), name.substr(1));
}

// Splits at semicolons and drops leading spaces and empty pieces: "*.txt; *.md" gives "*.txt" and
// "*.md".
std::vector<std::u16string> SplitPatterns(std::u16string_view text) {
  std::vector<std::u16string> out;
  while (!text.empty()) {
    const std::size_t cut = text.find(u';');
    std::u16string_view one = text.substr(0, cut);
    while (!one.empty() && one.front() == u' ') one.remove_prefix(1);
    if (!one.empty()) out.emplace_back(one);
    // The last piece has no semicolon, so the rest is removed whole; npos + 1 would be 0 and the
    // loop would never end.
    text.remove_prefix(cut == std::u16string_view::npos ? text.size() : cut + 1);
  }
  return out;
}

// The filter pairs, each string NUL-terminated, the list ended by an empty string.
std::vector<Filter> ReadFilters(LPCWSTR text) {
  std::vector<Filter> filters;
  if (text == nullptr) return filters;
  while (*text != 0) {
    Filter filter;
    filter.description = text;
    // Steps over the NUL to the pattern string; the same step after the patterns leads to the next
    // description or to the empty string that ends the list.
    text += filter.description.size() + 1;
    if (*text == 0) break;  // a description without its pattern ends the list
    const std::u16string patterns = text;
    text += patterns.size() + 1;
    filter.patterns = SplitPatterns(patterns);
    filters.push_back(std::move(filter));
  }
  return filters;
}

// A drive's root already ends in a backslash: "C:\" and "a.txt" give "C:\a.txt", while "C:\docs"
// gets a separator.
std::u16string Join(const std::u16string& folder, std::u16string_view name) {
  if (!folder.empty() && folder.back() == u'\\') return folder + std::u16string(name);
  return folder + u'\\' + std::u16string(name);
}

// A colon in second place or a leading backslash is enough; such a name is used as typed and not
// joined to the session's folder.
bool IsAbsolute(std::u16string_view path) {
  return (path.size() >= 2 && path[1] == u':') || (!path.empty() && path.front() == u'\\');
}

// A Windows path that can't be mapped gives no host path, which the existence checks below report
// as not existing.
std::optional<fs::path> Host(const std::u16string& windowsPath) {
  const PathResult path = MapWindowsPathEx(windowsPath);
  if (path.error != ERROR_SUCCESS) return std::nullopt;
  return path.host;
}

// The error_code overload makes a file system error read as "no such folder" instead of throwing
// out of the dialog procedure.
bool FolderExists(const std::u16string& windowsPath) {
  std::error_code ec;
  const auto host = Host(windowsPath);
  return host && fs::is_directory(*host, ec);
}

// True for regular files only, so a folder of the same name doesn't count.
bool FileExists(const std::u16string& windowsPath) {
  std::error_code ec;
  const auto host = Host(windowsPath);
  return host && fs::is_regular_file(*host, ec);
}

// Characters no file name may hold; wildcards are taken as a filter before this check.
bool ValidName(std::u16string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'|' || c == u'"' || c == u'/') return false;
    // A colon is accepted only as the second character, where it follows a drive letter as in
    // "C:\a.txt".
    if (c == u':' && i != 1) return false;
  }
  // An empty name passes, which lets a caller open the dialog with an empty buffer.
  return true;
}

// The root keeps its backslash: "C:\a.txt" gives "C:\", and "C:\docs\a.txt" gives "C:\docs". A
// path without a backslash gives an empty string.
std::u16string FolderOf(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u'\\');
  if (cut == std::u16string_view::npos) return {};
  std::u16string folder(path.substr(0, cut));
  if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
  return folder;
}

// The part after the last backslash, or the whole text when there is none; a path that ends in a
// backslash gives an empty name.
std::u16string NameOf(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u'\\');
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// The folder's files that the chosen filter's patterns match, sorted without regard to case.
std::vector<std::u16string> ListFiles(const FileSession& session, const std::vector<std::u16string>& patterns) {
  std::vector<std::u16string> names;
  const auto host = Host(session.folder);
  std::error_code ec;
  if (!host) return names;
  // Errors end the loop instead of throwing: a folder that can't be read gives an empty list, and
  // a failure midway keeps the names found so far.
  for (fs::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::u16string name = FromUtf8(it->path().filename().string());
    // "*.*" is tested apart from WildcardMatch because it must also accept names without a dot,
    // such as "README".
    const bool matches = patterns.empty() || std::any_of(patterns.begin(), patterns.end(), [&](const auto& pattern) {
                           return pattern == u"*.*" || WildcardMatch(pattern, name);
                         });
    if (matches) names.push_back(std::move(name));
  }
  // The list box is created without LBS_SORT, so this order is the one shown.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return FoldCase(a) < FoldCase(b); });
  return names;
}

FileSession* SessionOf(HWND dialog) { return reinterpret_cast<FileSession*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Takes the patterns as a parameter because a filter typed into the name edit is used here without
// being stored in the session.
void Refill(HWND dialog, const FileSession& session, const std::vector<std::u16string>& patterns) {
  SetDlgItemTextW(dialog, stc1, session.folder.c_str());
  const HWND list = GetDlgItem(dialog, lst1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::u16string& name : ListFiles(session, patterns)) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
}

std::vector<std::u16string> CurrentPatterns(const FileSession& session) {
  if (session.filter < session.filters.size()) return session.filters[session.filter].patterns;
  return {};
}

// The buffer has one extra character for the NUL that GetWindowTextW writes; the second resize
// cuts to the count it returns, which leaves the NUL out. "a.txt" needs 6 characters and ends up
// with 5.
std::u16string DialogText(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Uses the dialog's own caption, cut to 127 characters, as the title. Accept returns after a
// warning without ending the dialog, so the operator can correct the name.
void Warn(HWND dialog, const std::u16string& text) {
  WCHAR title[128];
  GetWindowTextW(dialog, title, 128);
  MessageBoxW(dialog, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

// OK: the typed name as a filter, a folder to open, or a file to accept once its checks pass.
void Accept(HWND dialog, FileSession& session) {
  std::u16string name = DialogText(dialog, edt1);
  while (!name.empty() && name.back() == u' ') name.pop_back();
  if (name.empty()) return;
  // Wildcards only change what is listed. They are not kept, so the next change of folder or file
  // type goes back to the combo's patterns.
  if (name.find_first_of(u"*?") != std::u16string::npos) {
    Refill(dialog, session, SplitPatterns(name));
    return;
  }
  const DWORD flags = session.ofn->Flags;
  if (!ValidName(name)) {
    Warn(dialog, name + u"\nThe file name is not valid.");
    return;
  }
  std::u16string path = IsAbsolute(name) ? name : Join(session.folder, name);
  // Folders are tested before the default extension is added; otherwise typing "docs" would look
  // for "docs.txt" instead of opening the folder.
  if (FolderExists(path)) {
    session.folder = path;
    SetDlgItemTextW(dialog, edt1, u"");
    Refill(dialog, session, CurrentPatterns(session));
    return;
  }
  const std::u16string fileName = NameOf(path);
  const LPCWSTR defExt = session.ofn->lpstrDefExt;
  // With the default extension "txt", "report" becomes "report.txt" but "report.v2" stays as it
  // is. This comes before the checks below so that they test the final path.
  if (defExt != nullptr && *defExt != 0 && fileName.find(u'.') == std::u16string::npos) {
    path += u'.';
    path += defExt;
  }
  // OFN_FILEMUSTEXIST includes the folder check, so a missing folder gets its own message before
  // the file is looked for.
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0 && !FolderExists(FolderOf(path))) {
    Warn(dialog, path + u"\nThe path does not exist.\nCheck the path, and then try again.");
    return;
  }
  if ((flags & OFN_FILEMUSTEXIST) != 0 && !FileExists(path)) {
    Warn(dialog, NameOf(path) + u"\nFile not found.\nCheck the file name and try again.");
    return;
  }
  if (session.save && (flags & OFN_OVERWRITEPROMPT) != 0 && FileExists(path)) {
    WCHAR title[128];
    GetWindowTextW(dialog, title, 128);
    const std::u16string text = NameOf(path) + u" already exists.\nDo you want to replace it?";
    // Any answer but Yes leaves the dialog open with the typed name still in the edit.
    if (MessageBoxW(dialog, text.c_str(), title, MB_YESNO | MB_ICONWARNING) != IDYES) return;
  }
  // Set only after the checks have passed; RunFileDialog reads it when the dialog ends with IDOK.
  session.chosen = path;
  // Read now because the check box is gone once the dialog has closed.
  session.readOnly = IsDlgButtonChecked(dialog, chx1) == BST_CHECKED;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Stored before the controls are filled: setting the edit's text sends WM_COMMAND back to
      // this procedure, and that branch uses the session.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      FileSession& session = *reinterpret_cast<FileSession*>(lParam);
      const HWND types = GetDlgItem(dialog, cmb1);
      for (const Filter& filter : session.filters) {
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.description.c_str()));
      }
      // The combo isn't sorted, so its rows have the same indexes as session.filters.
      SendMessageW(types, CB_SETCURSEL, session.filter, 0);
      // Only the name goes into the edit, as the folder is shown above the list. The temporary
      // string lives until the call returns, so its c_str() stays valid.
      SetDlgItemTextW(dialog, edt1, session.ofn->lpstrFile != nullptr ? NameOf(session.ofn->lpstrFile).c_str() : u"");
      if ((session.ofn->Flags & OFN_READONLY) != 0) CheckDlgButton(dialog, chx1, BST_CHECKED);
      Refill(dialog, session, CurrentPatterns(session));
      return TRUE;
    }
    case WM_COMMAND: {
      FileSession& session = *SessionOf(dialog);
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == IDOK) {
        Accept(dialog, session);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      } else if (id == lst1 && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        const HWND list = GetDlgItem(dialog, lst1);
        const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL answers LB_ERR, which is -1, when no row is selected.
        if (row >= 0) {
          // LB_GETTEXTLEN leaves out the NUL that LB_GETTEXT writes, hence the extra character.
          std::u16string text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1, u'\0');
          SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
          SetDlgItemTextW(dialog, edt1, text.c_str());
          // A double click runs the same checks as OK, on the name just put into the edit.
          if (code == LBN_DBLCLK) Accept(dialog, session);
        }
      } else if (id == cmb1 && code == CBN_SELCHANGE) {
        const LRESULT row = SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0);
        if (row >= 0) session.filter = static_cast<std::size_t>(row);
        Refill(dialog, session, CurrentPatterns(session));
      } else {
        return FALSE;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// The controls are added in tab order, each label just before the control it names. The returned
// pointer belongs to the builder, which must outlive the dialog call.
const void* BuildTemplate(DialogBuilder& dialog, const FileSession& session) {
  const DWORD flags = session.ofn->Flags;
  dialog.Add(ControlClass::kStatic, -1, u"Look &in:", SS_LEFT, 7, 8, 40, 8);
  // SS_NOPREFIX shows an ampersand in a folder name as it is instead of underlining the next
  // character.
  dialog.Add(ControlClass::kStatic, stc1, u"", SS_LEFT | SS_NOPREFIX, 50, 8, 200, 8);
  dialog.Add(ControlClass::kListBox, lst1, u"",
             LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 22, 246, 90);
  dialog.Add(ControlClass::kStatic, -1, u"File &name:", SS_LEFT, 7, 120, 50, 8);
  dialog.Add(ControlClass::kEdit, edt1, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 118, 140, 12);
  dialog.Add(ControlClass::kStatic, -1, session.save ? u"Save as &type:" : u"Files of &type:", SS_LEFT, 7, 138, 50, 8);
  dialog.Add(ControlClass::kComboBox, cmb1, u"", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 60,
             136, 140, 60);
  dialog.Add(ControlClass::kButton, IDOK, session.save ? u"&Save" : u"&Open", BS_DEFPUSHBUTTON | WS_TABSTOP, 204,
             117, 50, 14);
  dialog.Add(ControlClass::kButton, IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 204, 135, 50, 14);
  // When the box is left out, its state reads as unchecked; WriteResult tests the same flag and
  // then leaves OFN_READONLY alone.
  if ((flags & OFN_HIDEREADONLY) == 0) {
    dialog.Add(ControlClass::kButton, chx1, u"Open as &read-only", BS_AUTOCHECKBOX | WS_TABSTOP, 60, 154, 100, 10);
  }
  return dialog.Template();
}

// Writes the accepted path and the fields that describe it; FALSE when the buffer is short.
bool WriteResult(OPENFILENAMEW& ofn, const FileSession& session, bool readOnly) {
  const std::u16string& path = session.chosen;
  // The terminator counts too: a path of 20 characters needs nMaxFile to be at least 21.
  if (path.size() + 1 > ofn.nMaxFile) {
    // The room needed, in characters, where the caller's buffer begins.
    ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
    SetCommonDialogError(FNERR_BUFFERTOOSMALL);
    return false;
  }
  std::copy(path.begin(), path.end(), ofn.lpstrFile);
  ofn.lpstrFile[path.size()] = 0;
  const std::size_t nameAt = path.find_last_of(u'\\') + 1;  // npos + 1 is 0
  ofn.nFileOffset = static_cast<WORD>(nameAt);
  const std::size_t dot = path.find_last_of(u'.');
  // For "C:\docs\a.txt" the name starts at 8 and the extension at 10. A dot in a folder name
  // doesn't count: in "C:\v1.2\readme" the last dot is at 5, before the name at 8, so the result
  // is 0.
  ofn.nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot >= nameAt ? dot + 1 : 0);
  if (ofn.lpstrFileTitle != nullptr && ofn.nMaxFileTitle > 0) {
    const std::u16string title = path.substr(nameAt);
    // A title that is too long is cut to leave room for its NUL; the test for a size above 0 keeps
    // the subtraction from wrapping.
    const std::size_t n = std::min<std::size_t>(title.size(), ofn.nMaxFileTitle - 1);
    std::copy_n(title.begin(), n, ofn.lpstrFileTitle);
    ofn.lpstrFileTitle[n] = 0;
  }
  ofn.nFilterIndex = static_cast<DWORD>(session.filter + 1);
  if ((ofn.Flags & OFN_HIDEREADONLY) == 0) ofn.Flags = readOnly ? (ofn.Flags | OFN_READONLY) : (ofn.Flags & ~OFN_READONLY);
  // The caller's current directory follows the chosen file unless OFN_NOCHANGEDIR is set.
  if ((ofn.Flags & OFN_NOCHANGEDIR) == 0) SetCurrentDirectoryPath(FolderOf(path));
  return true;
}

// Shared by both entry points. It checks the caller's structure, fills the session, runs the
// dialog and writes the result; each failure leaves its code for CommDlgExtendedError.
BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool save) {
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
    SetCommonDialogError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    SetCommonDialogError(CDERR_INITIALIZATION);
    return FALSE;
  }
  FileSession session;
  session.ofn = ofn;
  session.save = save;
  // The initial name must be terminated inside the caller's buffer and be a valid name.
  const std::size_t initialLength = std::find(ofn->lpstrFile, ofn->lpstrFile + std::min<std::size_t>(ofn->nMaxFile, kMaxInitialName), u'\0') - ofn->lpstrFile;
  // The search stops at the end of the buffer: 260 characters without a NUL give a length of 260,
  // which is refused.
  if (initialLength >= ofn->nMaxFile) {
    SetCommonDialogError(FNERR_INVALIDFILENAME);
    return FALSE;
  }
  const std::u16string initial(ofn->lpstrFile, initialLength);
  // ValidName lets wildcards through, so they are refused here separately.
  if (!ValidName(initial) || initial.find_first_of(u"*?") != std::u16string::npos) {
    SetCommonDialogError(FNERR_INVALIDFILENAME);
    return FALSE;
  }
  session.filters = ReadFilters(ofn->lpstrFilter);
  // Turns the caller's index, which counts from 1, into ours: 2 selects filters[1]. Zero or an
  // index past the end keeps the first filter.
  if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= session.filters.size()) session.filter = ofn->nFilterIndex - 1;
  // The starting folder is the caller's if it exists, then the folder of a full initial name, then
  // the current directory.
  if (ofn->lpstrInitialDir != nullptr && *ofn->lpstrInitialDir != 0 && FolderExists(ofn->lpstrInitialDir)) {
    session.folder = ofn->lpstrInitialDir;
  } else if (IsAbsolute(initial) && FolderExists(FolderOf(initial))) {
    session.folder = FolderOf(initial);
  } else {
    session.folder = CurrentDirectory();
  }
  // "C:\docs\" loses its backslash, while "C:\", at three characters, keeps it.
  if (session.folder.size() > 3 && session.folder.back() == u'\\') session.folder.pop_back();

  const std::u16string title = ofn->lpstrTitle != nullptr ? std::u16string(ofn->lpstrTitle) : save ? u"Save As" : u"Open";
  DialogBuilder dialog(title, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 262, 170);
  const INT_PTR answer = DialogBoxIndirectParamW(nullptr, static_cast<const DLGTEMPLATE*>(BuildTemplate(dialog, session)),
                                                 ofn->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&session));
  if (answer == -1) {
    SetCommonDialogError(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  // Cleared before WriteResult, so that its FNERR_BUFFERTOOSMALL survives; after a cancel the
  // caller finds 0.
  SetCommonDialogError(0);
  if (answer != IDOK) return FALSE;
  return WriteResult(*ofn, session, session.readOnly) ? TRUE : FALSE;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// Running out of memory becomes an extended error, because a C++ exception must not reach a caller
// of the WINAPI function.
LUMO_API BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) {
  try {
    return RunFileDialog(lpofn, false);
  } catch (const std::bad_alloc&) {
    SetCommonDialogError(CDERR_MEMALLOCFAILURE);
    return FALSE;
  }
}

LUMO_API BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) {
  try {
    return RunFileDialog(lpofn, true);
  } catch (const std::bad_alloc&) {
    SetCommonDialogError(CDERR_MEMALLOCFAILURE);
    return FALSE;
  }
}

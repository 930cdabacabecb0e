// The renderer's two OK/Cancel questions, with their texts from the driver's string table.
#include <string>
#include <string_view>

#include "sink/output_sink.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::render {
namespace {

constexpr UINT kIdsWriteFailed = 1004;
constexpr UINT kIdsProfileUnusable = 1005;
constexpr UINT kIdsCaption = 1006;
constexpr UINT kIdsDiskSpace = 1007;
constexpr UINT kIdsContinueWithoutProfile = 1008;

constexpr UINT kBoxStyle = MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND;
constexpr std::size_t kMessageChars = 256;  // with its terminator
constexpr std::u16string_view kEllipsis = u"...";

HMODULE g_renderModule = nullptr;

// A string of the table as it stands there, whole (empty when missing).
std::u16string_view LoadText(UINT id) {
  WCHAR* text = nullptr;
  const int length = LoadStringW(RenderModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return {};
  return {text, static_cast<std::size_t>(length)};
}

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends as much of `text` as fits, never more than `room` characters.
void Append(std::u16string& out, std::u16string_view text, std::size_t room) {
  if (text.size() > room) {
    text = text.substr(0, room);
    if (!text.empty() && IsHighSurrogate(text.back())) text.remove_suffix(1);
  }
  out.append(text);
}

// `name` within `room` characters: a name that does not fit keeps its start and its end (where the
// file name is) around an ellipsis.
void AppendShortened(std::u16string& out, std::u16string_view name, std::size_t room) {
  if (name.size() <= room) {
    out.append(name);
    return;
  }
  if (room <= kEllipsis.size()) {
    out.append(kEllipsis.substr(0, room));
    return;
  }
  const std::size_t keep = room - kEllipsis.size();
  std::size_t head = keep / 2;
  std::size_t tail = keep - head;
  std::u16string_view start = name.substr(0, head);
  std::u16string_view end = name.substr(name.size() - tail);
  if (!start.empty() && IsHighSurrogate(start.back())) start.remove_suffix(1);
  if (!end.empty() && IsLowSurrogate(end.front())) end.remove_prefix(1);
  out.append(start);
  out.append(kEllipsis);
  out.append(end);
}

// first + middle + last, the middle shortened so that the whole question stays within the
// message's size; the table's own texts are kept whole.
int Ask(UINT firstId, std::u16string_view middle, UINT lastId) {
  const std::u16string_view first = LoadText(firstId);
  const std::u16string_view last = LoadText(lastId);
  constexpr std::size_t kRoom = kMessageChars - 1;
  std::u16string message;
  message.reserve(kMessageChars);
  Append(message, first, kRoom);
  const std::size_t lastRoom = kRoom - message.size() < last.size() ? kRoom - message.size() : last.size();
  AppendShortened(message, middle, kRoom - message.size() - lastRoom);
  Append(message, last, kRoom - message.size());
  const std::u16string caption(LoadText(kIdsCaption));
  return MessageBoxW(nullptr, message.c_str(), caption.c_str(), kBoxStyle);
}

std::u16string_view TextOf(const WCHAR* text) {
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(lstrlenW(text))};
}

}  // namespace

int AskRetryWrite(const WCHAR* drive) { return Ask(kIdsWriteFailed, TextOf(drive), kIdsDiskSpace); }

int AskContinueWithoutProfile(const WCHAR* profileName) {
  return Ask(kIdsProfileUnusable, TextOf(profileName), kIdsContinueWithoutProfile);
}

HMODULE RenderModule() { return g_renderModule != nullptr ? g_renderModule : GetModuleHandleW(nullptr); }

void SetRenderModule(HMODULE module) { g_renderModule = module; }

}  // namespace lumo::render

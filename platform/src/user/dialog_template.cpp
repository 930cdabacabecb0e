// Reader of binary dialog templates: a bounded cursor with a sticky error, so that a damaged
// template is refused with the offset of its first fault instead of being read past its end.
#include "user/dialog_template.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace lumo::platform::detail {
namespace {

// Turns the bytes of a dialog template into a DialogTemplate. ReadDialogTemplate runs ReadHeader
// once and then ReadItem up to the header's item count, all on one TemplateReader whose calls must
// follow the field order of the format, because they share and advance one offset. After the first
// fault the reads give zero or empty values and consume nothing, so the field code needs no checks
// of its own; the error is tested between items and at the end.
constexpr WORD kExtendedVersion = 1;
constexpr WORD kExtendedSignature = 0xFFFF;
constexpr DWORD kSetFont = 0x40;  // DS_SETFONT: the header carries a font

class TemplateReader {
 public:
  explicit TemplateReader(std::span<const BYTE> data) : data_(data) {}

  const std::optional<TemplateError>& error() const { return error_; }
  std::size_t offset() const { return offset_; }

  WORD Word(const char* what) {
    WORD value = 0;
    Read(&value, sizeof value, what);
    return value;
  }
  DWORD Dword(const char* what) {
    DWORD value = 0;
    Read(&value, sizeof value, what);
    return value;
  }
  short Short(const char* what) { return static_cast<short>(Word(what)); }
  BYTE Byte(const char* what) {
    BYTE value = 0;
    Read(&value, sizeof value, what);
    return value;
  }

  // A NUL-terminated UTF-16 string; its terminator must lie inside the data.
  std::u16string String(const char* what) {
    // A failed Word also gives 0, so the loop ends at the end of the data even without a
    // terminator.
    std::u16string text;
    for (;;) {
      const WORD unit = Word(what);
      if (error_ || unit == 0) return text;
      text.push_back(static_cast<char16_t>(unit));
    }
  }

  // The first word decides the form: 0 is an empty name, 0xFFFF announces an ordinal in the next
  // word, and anything else is already the first character of a string. The words 0xFFFF, 0x0080
  // give ordinal 0x80.
  TemplateName Name(const char* what) {
    TemplateName name;
    const WORD first = Word(what);
    if (error_ || first == 0) return name;
    if (first == 0xFFFF) {
      name.isOrdinal = true;
      name.ordinal = Word(what);
      return name;
    }
    name.text.push_back(static_cast<char16_t>(first));
    name.text += String(what);
    return name;
  }

  std::span<const BYTE> Bytes(std::size_t count, const char* what) {
    if (error_) return {};
    // Compared with the bytes left, since offset_ + count could wrap; offset_ never passes the
    // size, so the subtraction cannot.
    if (count > data_.size() - offset_) {
      Fail(what, count);
      return {};
    }
    const std::span<const BYTE> bytes = data_.subspan(offset_, count);
    offset_ += count;
    return bytes;
  }

  // Items start on DWORD boundaries of the template; padding may run to the very end.
  void AlignToDword() { offset_ = std::min(data_.size(), (offset_ + 3) & ~std::size_t{3}); }

  void Fail(const std::string& what) {
    // Only the first fault is kept; offset_ still points at the start of the read that failed.
    if (!error_) error_ = TemplateError{offset_, what};
  }

 private:
  void Fail(const char* what, std::size_t needed) {
    Fail(std::string(what) + ": needs " + std::to_string(needed) + " bytes at offset " + std::to_string(offset_) +
         ", the template ends at " + std::to_string(data_.size()));
  }

  void Read(void* out, std::size_t size, const char* what) {
    if (error_) return;
    if (size > data_.size() - offset_) {
      Fail(what, size);
      return;
    }
    std::memcpy(out, data_.data() + offset_, size);
    offset_ += size;
  }

  std::span<const BYTE> data_;
  std::size_t offset_ = 0;
  std::optional<TemplateError> error_;
};

void ReadHeader(TemplateReader& in, DialogTemplate& out, WORD& count) {
  const WORD first = in.Word("header");
  const WORD second = in.Word("header");
  // In the plain form these two words are the halves of the style: 0x08C0 then 0x80C8 make
  // 0x80C808C0.
  out.extended = first == kExtendedVersion && second == kExtendedSignature;
  if (out.extended) {
    out.helpId = in.Dword("help id");
    out.exStyle = in.Dword("extended style");
    out.style = in.Dword("style");
  } else {
    out.style = static_cast<DWORD>(first) | (static_cast<DWORD>(second) << 16);
    out.exStyle = in.Dword("extended style");
  }
  count = in.Word("item count");
  out.x = in.Short("x");
  out.y = in.Short("y");
  out.cx = in.Short("width");
  out.cy = in.Short("height");
  out.menu = in.Name("menu");
  out.windowClass = in.Name("class");
  out.title = in.String("title");
  // Without this style bit no font fields are present, and reading them would swallow the first
  // item. The plain form has only size and typeface, so weight, italic and charset stay zero.
  if ((out.style & kSetFont) != 0) {
    out.hasFont = true;
    out.pointSize = in.Word("font size");
    if (out.extended) {
      out.weight = in.Word("font weight");
      out.italic = in.Byte("font italic");
      out.charset = in.Byte("font character set");
    }
    out.typeface = in.String("typeface");
  }
}

void ReadItem(TemplateReader& in, bool extended, DialogItemTemplate& item) {
  in.AlignToDword();
  if (extended) {
    item.helpId = in.Dword("item help id");
    item.exStyle = in.Dword("item extended style");
    item.style = in.Dword("item style");
  } else {
    item.style = in.Dword("item style");
    item.exStyle = in.Dword("item extended style");
  }
  item.x = in.Short("item x");
  item.y = in.Short("item y");
  item.cx = in.Short("item width");
  item.cy = in.Short("item height");
  // The id is a DWORD in the extended form but a WORD in the plain one; the wrong width would
  // shift the fields after it.
  item.id = extended ? in.Dword("item id") : in.Word("item id");
  item.windowClass = in.Name("item class");
  item.title = in.Name("item title");
  const WORD size = in.Word("item creation data size");
  if (extended) {
    item.creationData = in.Bytes(size, "item creation data");
  } else if (size != 0) {
    // The plain form counts its size word in the size.
    if (size < sizeof(WORD)) {
      in.Fail("item creation data size " + std::to_string(size) + " is smaller than its own size word");
      return;
    }
    // A plain size of 6 therefore means 4 bytes of data, and 0 means none.
    item.creationData = in.Bytes(size - sizeof(WORD), "item creation data");
  }
  if (!item.windowClass.isOrdinal && item.windowClass.text.empty()) in.Fail("item without a class");
}

}  // namespace

std::optional<TemplateError> ReadDialogTemplate(std::span<const BYTE> data, DialogTemplate& out) {
  out = DialogTemplate{};
  TemplateReader in(data);
  WORD count = 0;
  ReadHeader(in, out, count);
  // The signature word with a version other than 1 was read as a plain style; it is refused before
  // its item count is used.
  if (!in.error() && out.extended == false && (out.style >> 16) == 0xFFFF)
    in.Fail("extended template of unknown version");
  for (WORD i = 0; i < count && !in.error(); ++i) {
    DialogItemTemplate item;
    ReadItem(in, out.extended, item);
    // An item cut short is not stored, though the complete ones before it remain in `out`.
    if (!in.error()) out.items.push_back(std::move(item));
  }
  if (in.error()) {
    TemplateError error = *in.error();
    error.what = "dialog template: " + error.what;
    return error;
  }
  return std::nullopt;
}

}  // namespace lumo::platform::detail

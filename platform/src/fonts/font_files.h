// Font files as FreeType reads them: one FreeType library per process, each file mapped once and
// kept whole (the engine hands the bytes to drivers), faces opened over those bytes.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumo::platform::fonts {

// A font file's bytes, mapped read-only: enumerating the installed fonts opens every face, and
// reading each file whole (tens of megabytes with the Japanese faces) cost a job most of its
// time, where a mapping brings in only the tables FreeType looks at.
class FontFileBytes {
 public:
  FontFileBytes(const FontFileBytes&) = delete;
  FontFileBytes& operator=(const FontFileBytes&) = delete;
  ~FontFileBytes();
  // The file's bytes; null when it cannot be read or is empty.
  static std::shared_ptr<const FontFileBytes> Load(const std::string& path);
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  FontFileBytes() = default;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::vector<std::uint8_t> copy_;  // when the file cannot be mapped
};

using FileBytes = std::shared_ptr<const FontFileBytes>;

// FreeType's library and faces are not safe across threads: every use holds this lock.
std::recursive_mutex& FreeTypeLock();
// The process's library; null when FreeType cannot start.
FT_Library Library();

// The whole file at a host path, mapped once and shared; null when it cannot be read.
FileBytes ReadFontFile(const std::string& path);

// A face over a file's bytes, which it keeps alive.
class Face {
 public:
  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face();
  // Face `index` of the file; false when FreeType refuses it.
  bool Open(FileBytes bytes, long index);
  FT_Face get() const { return face_; }
  const FileBytes& bytes() const { return bytes_; }

 private:
  FileBytes bytes_;
  FT_Face face_ = nullptr;
};

}  // namespace lumo::platform::fonts

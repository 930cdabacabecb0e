// The FreeType library, the cache of font file bytes and faces opened over them.
#include "fonts/font_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace lumo::platform::fonts {

namespace {

struct LibraryHolder {
  FT_Library library = nullptr;
  LibraryHolder() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
};

// Files stay cached for the life of the process: drivers keep pointers into them.
struct FileCache {
  std::mutex lock;
  std::map<std::string, FileBytes> files;
};

// Never destroyed: fonts still selected while static destructors run hold views of it, and the
// system drops the mappings at exit faster than unmapping them one by one.
FileCache& Files() {
  static FileCache* cache = new FileCache;
  return *cache;
}

}  // namespace

std::recursive_mutex& FreeTypeLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Never destroyed: GDI fonts a process has not deleted still hold faces of it while static
// destructors run, and a face must not outlive its library.
FT_Library Library() {
  static LibraryHolder* holder = new LibraryHolder;
  return holder->library;
}

FontFileBytes::~FontFileBytes() {
  if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

std::shared_ptr<const FontFileBytes> FontFileBytes::Load(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    ::close(fd);
    return nullptr;
  }
  std::shared_ptr<FontFileBytes> bytes(new FontFileBytes());
  bytes->size_ = static_cast<std::size_t>(status.st_size);
  void* view = ::mmap(nullptr, bytes->size_, PROT_READ, MAP_PRIVATE, fd, 0);
  if (view != MAP_FAILED) {
    bytes->data_ = static_cast<const std::uint8_t*>(view);
    bytes->mapped_ = true;
    ::close(fd);
    return bytes;
  }
  // Read whole in one go: a large face byte by byte costs a job more than drawing its text.
  bytes->copy_.resize(bytes->size_);
  std::size_t done = 0;
  while (done < bytes->size_) {
    const ssize_t n = ::read(fd, bytes->copy_.data() + done, bytes->size_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done != bytes->size_) return nullptr;
  bytes->data_ = bytes->copy_.data();
  return bytes;
}

FileBytes ReadFontFile(const std::string& path) {
  FileCache& cache = Files();
  std::lock_guard<std::mutex> guard(cache.lock);
  auto found = cache.files.find(path);
  if (found != cache.files.end()) return found->second;
  FileBytes bytes = FontFileBytes::Load(path);
  if (bytes == nullptr) return nullptr;
  cache.files.emplace(path, bytes);
  return bytes;
}

Face::~Face() {
  if (face_ != nullptr) {
    std::lock_guard<std::recursive_mutex> guard(FreeTypeLock());
    FT_Done_Face(face_);
  }
}

bool Face::Open(FileBytes bytes, long index) {
  std::lock_guard<std::recursive_mutex> guard(FreeTypeLock());
  if (bytes == nullptr || Library() == nullptr) return false;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(Library(), bytes->data(), static_cast<FT_Long>(bytes->size()), index, &face) != 0) {
    return false;
  }
  if (face_ != nullptr) FT_Done_Face(face_);
  face_ = face;
  bytes_ = std::move(bytes);
  return true;
}

}  // namespace lumo::platform::fonts

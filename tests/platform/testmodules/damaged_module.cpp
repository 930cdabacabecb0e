// A test module carrying a damaged resource image: with MODTEST_SIZE_BEYOND_DATA its size claims
// more than its data holds; otherwise an entry's HeaderSize runs past the end of the image.
#include "win32/base.h"

#ifdef MODTEST_SIZE_BEYOND_DATA
#define MODTEST_HEADER_SIZE 0x20, 0x00
#else
#define MODTEST_HEADER_SIZE 0x00, 0x10
#endif

namespace {

__attribute__((aligned(4))) const unsigned char kImage[] = {
    // The empty entry every .res image starts with.
    0x00, 0x00, 0x00, 0x00,  // DataSize 0
    0x20, 0x00, 0x00, 0x00,  // HeaderSize 32
    0xFF, 0xFF, 0x00, 0x00,  // TYPE id 0
    0xFF, 0xFF, 0x00, 0x00,  // NAME id 0
    0x00, 0x00, 0x00, 0x00,  // DataVersion
    0x00, 0x00, 0x00, 0x00,  // MemoryFlags, LanguageId
    0x00, 0x00, 0x00, 0x00,  // Version
    0x00, 0x00, 0x00, 0x00,  // Characteristics
    // An RCDATA entry; its header claims 0x1000 bytes unless the size is the fault.
    0x04, 0x00, 0x00, 0x00,  // DataSize 4
    MODTEST_HEADER_SIZE, 0x00, 0x00,  // HeaderSize
    0xFF, 0xFF, 0x0A, 0x00,  // TYPE RT_RCDATA
    0xFF, 0xFF, 0x01, 0x00,  // NAME 1
    0x00, 0x00, 0x00, 0x00, 0x30, 0x10, 0x09, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x02, 0x03, 0x04,  // data
};

}  // namespace

LUMO_API const unsigned char* lumo_resource_image(unsigned long long* size);
LUMO_API const unsigned char* lumo_resource_image(unsigned long long* size) {
#ifdef MODTEST_SIZE_BEYOND_DATA
  *size = 1ull << 32;
#else
  *size = sizeof kImage;
#endif
  return kImage;
}

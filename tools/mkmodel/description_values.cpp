// Values of a model description, each checked against what its field can hold.
#include "description_values.h"

#include <iconv.h>

#include <cctype>
#include <cstring>
#include <map>

namespace lumo::mkmodel::detail {

[[noreturn]] void Refuse(const std::string& path, const std::string& message) { throw EncodeError(path, message); }

std::string Child(const std::string& path, const std::string& key) { return path + "/" + key; }
std::string Child(const std::string& path, std::size_t index) { return path + "/" + std::to_string(index); }

void CheckKeys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) {
  if (!j.is_object()) Refuse(path, "expected an object, found " + std::string(j.type_name()));
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* key : allowed) known = known || it.key() == key;
    if (!known) Refuse(Child(path, it.key()), "unknown key");
  }
}

// An integer given as a JSON number or as a "0x..." text, within [low, high].
long long Integer(const json& j, const std::string& path, long long low, long long high) {
  long long value = 0;
  if (j.is_number_integer() || j.is_number_unsigned()) {
    if (j.is_number_unsigned()) {
      auto u = j.get<unsigned long long>();
      if (u > static_cast<unsigned long long>(high)) Refuse(path, "value " + std::to_string(u) + " out of range");
      value = static_cast<long long>(u);
    } else {
      value = j.get<long long>();
    }
  } else if (j.is_string() && j.get<std::string>().rfind("0x", 0) == 0) {
    const std::string text = j.get<std::string>();
    std::size_t used = 0;
    try {
      value = static_cast<long long>(std::stoull(text.substr(2), &used, 16));
    } catch (const std::exception&) {
      Refuse(path, "bad hexadecimal number \"" + text + "\"");
    }
    if (used + 2 != text.size()) Refuse(path, "bad hexadecimal number \"" + text + "\"");
  } else {
    Refuse(path, "expected an integer, found " + std::string(j.type_name()));
  }
  if (value < low || value > high) {
    Refuse(path, "value " + std::to_string(value) + " outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  return value;
}

long long Field(const json& j, const std::string& path, const char* key, long long low, long long high,
                std::optional<long long> fallback) {
  if (!j.contains(key)) {
    if (fallback) return *fallback;
    Refuse(Child(path, key), "missing");
  }
  return Integer(j.at(key), Child(path, key), low, high);
}

std::uint16_t U16Field(const json& j, const std::string& path, const char* key,
                       std::optional<long long> fallback) {
  return static_cast<std::uint16_t>(Field(j, path, key, 0, 0xFFFF, fallback));
}

std::uint8_t U8Field(const json& j, const std::string& path, const char* key,
                     std::optional<long long> fallback) {
  return static_cast<std::uint8_t>(Field(j, path, key, 0, 0xFF, fallback));
}

// UTF-8 text of the description to the ANSI code page (1252) of the files.
std::string Ansi(const json& j, const std::string& path, std::size_t maxBytes) {
  if (!j.is_string()) Refuse(path, "expected a text, found " + std::string(j.type_name()));
  std::string utf8 = j.get<std::string>();
  std::string out(utf8.size() + 1, '\0');
  iconv_t cd = iconv_open("CP1252", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) Refuse(path, "no UTF-8 to CP1252 conversion");
  char* in = utf8.data();
  std::size_t inLeft = utf8.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) Refuse(path, "text has a character outside code page 1252");
  out.resize(out.size() - outLeft);
  if (out.find('\0') != std::string::npos) Refuse(path, "text holds a NUL");
  if (out.size() > maxBytes) {
    Refuse(path, "text of " + std::to_string(out.size()) + " bytes, at most " + std::to_string(maxBytes) + " fit");
  }
  return out;
}

std::string TextField(const json& j, const std::string& path, const char* key, std::size_t maxBytes,
                      const char* fallback) {
  if (!j.contains(key)) {
    if (fallback != nullptr) return fallback;
    Refuse(Child(path, key), "missing");
  }
  return Ansi(j.at(key), Child(path, key), maxBytes);
}

Bytes Hex(const json& j, const std::string& path) {
  if (!j.is_string()) Refuse(path, "expected hexadecimal bytes as a text");
  std::string digits;
  for (char c : j.get<std::string>()) {
    if (c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) Refuse(path, std::string("not a hexadecimal digit: '") + c + "'");
    digits.push_back(c);
  }
  if (digits.size() % 2 != 0) Refuse(path, "odd number of hexadecimal digits");
  Bytes out;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

namespace {

const std::map<std::string, std::uint8_t> kTypeNames = {{"flag", 1},  {"i16", 5},   {"u16", 6},  {"i32", 10},
                                                        {"u32", 11}, {"text", 20}, {"float", 30}};

}  // namespace

std::uint8_t TypeCode(const json& j, const std::string& path) {
  if (j.is_string()) {
    auto it = kTypeNames.find(j.get<std::string>());
    if (it == kTypeNames.end()) Refuse(path, "unknown value type \"" + j.get<std::string>() + "\"");
    return it->second;
  }
  return static_cast<std::uint8_t>(Integer(j, path, 0, 255));
}

StoredValue EncodeValue(std::uint8_t type, const json& j, const std::string& path) {
  StoredValue v;
  auto put = [&](std::uint64_t x, int width) {
    for (int i = 0; i < width; ++i) v.bytes.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    v.length = static_cast<std::uint16_t>(width);
  };
  switch (type) {
    case 1:
      put(j.is_boolean() ? (j.get<bool>() ? 1 : 0) : Integer(j, path, 0, 255), 1);
      break;
    case 5:
      put(static_cast<std::uint16_t>(Integer(j, path, -32768, 32767)), 2);
      break;
    case 6:
      put(static_cast<std::uint64_t>(Integer(j, path, 0, 0xFFFF)), 2);
      break;
    case 10:
      put(static_cast<std::uint32_t>(Integer(j, path, INT32_MIN, INT32_MAX)), 4);
      break;
    case 11:
      put(static_cast<std::uint64_t>(Integer(j, path, 0, 0xFFFFFFFFll)), 4);
      break;
    case 20: {
      std::string text = Ansi(j, path, 0xFFFF);
      v.bytes.assign(text.begin(), text.end());
      v.length = static_cast<std::uint16_t>(text.size());
      break;
    }
    case 30: {
      if (!j.is_number()) Refuse(path, "expected a number");
      float f = j.get<float>();
      std::uint32_t bits = 0;
      std::memcpy(&bits, &f, 4);
      put(bits, 4);
      break;
    }
    default:
      Refuse(path, "value type " + std::to_string(type) + " cannot be encoded");
  }
  return v;
}

}  // namespace lumo::mkmodel::detail

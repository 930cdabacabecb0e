// Reading the values of a model description: integers within their ranges, ANSI
// texts, hexadecimal bytes and typed values, each refusing with its JSON path.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "model_layout.h"

namespace lumo::mkmodel::detail {

using nlohmann::json;

// A fault of the description at `path` (a JSON pointer).
struct EncodeError : std::runtime_error {
  EncodeError(std::string p, const std::string& message) : std::runtime_error(message), path(std::move(p)) {}
  std::string path;
};

[[noreturn]] void Refuse(const std::string& path, const std::string& message);
std::string Child(const std::string& path, const std::string& key);
std::string Child(const std::string& path, std::size_t index);
// Refuses a key that is not among `allowed` (a misspelt key is a fault, not an omission).
void CheckKeys(const json& j, const std::string& path, std::initializer_list<const char*> allowed);
// An integer given as a JSON number or as a "0x..." text, within [low, high].
long long Integer(const json& j, const std::string& path, long long low, long long high);
long long Field(const json& j, const std::string& path, const char* key, long long low, long long high,
                std::optional<long long> fallback = std::nullopt);
std::uint16_t U16Field(const json& j, const std::string& path, const char* key,
                       std::optional<long long> fallback = std::nullopt);
std::uint8_t U8Field(const json& j, const std::string& path, const char* key,
                     std::optional<long long> fallback = std::nullopt);
// UTF-8 text of the description in the files' ANSI code page (1252), at most maxBytes.
std::string Ansi(const json& j, const std::string& path, std::size_t maxBytes);
std::string TextField(const json& j, const std::string& path, const char* key, std::size_t maxBytes,
                      const char* fallback = nullptr);
Bytes Hex(const json& j, const std::string& path);
std::uint8_t TypeCode(const json& j, const std::string& path);

// A typed value as stored: the length word's value and the bytes that follow.
struct StoredValue {
  std::uint16_t length = 0;
  Bytes bytes;
};
StoredValue EncodeValue(std::uint8_t type, const json& j, const std::string& path);

}  // namespace lumo::mkmodel::detail

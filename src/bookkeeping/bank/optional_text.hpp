// An optional text in 16 bytes, where std::optional<std::string> takes 40. A statement file holds hundreds of
// thousands of entries with a dozen mostly absent texts each, and the memory they take is most of the time
// spent reading one. Texts of up to 15 bytes are kept inline, longer ones in one exact allocation.
#pragma once
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace od::bookkeeping::bank {

class OptionalText {
 public:
  OptionalText() noexcept { clear_bits(); }
  OptionalText(std::nullopt_t) noexcept { clear_bits(); }
  OptionalText(std::string_view text) { assign(text); }
  OptionalText(const std::string& text) { assign(text); }
  OptionalText(const char* text) { assign(text); }
  OptionalText(const std::optional<std::string>& text) {
    clear_bits();
    if (text) assign(*text);
  }
  OptionalText(const OptionalText& other) {
    clear_bits();
    if (other) assign(*other);
  }
  OptionalText(OptionalText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.clear_bits();
  }
  ~OptionalText() { release(); }

  OptionalText& operator=(const OptionalText& other) {
    if (this != &other) {
      OptionalText copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  OptionalText& operator=(OptionalText&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.clear_bits();
    }
    return *this;
  }

  bool has_value() const noexcept { return tag() != kAbsentTag; }
  explicit operator bool() const noexcept { return has_value(); }

  // The text; empty when absent.
  std::string_view operator*() const noexcept {
    const std::uint8_t t = tag();
    if (t == kHeapTag) {
      const char* data;
      std::uint32_t size;
      std::memcpy(&data, bytes_, sizeof data);
      std::memcpy(&size, bytes_ + sizeof data, sizeof size);
      return {data, size};
    }
    return t == kAbsentTag ? std::string_view() : std::string_view(bytes_, t - 1u);
  }

  // So `text->size()` reads as it does on an optional string.
  struct Arrow {
    std::string_view text;
    const std::string_view* operator->() const noexcept { return &text; }
  };
  Arrow operator->() const noexcept { return Arrow{**this}; }

  std::string str() const { return std::string(**this); }
  std::string value_or(std::string_view fallback) const {
    return std::string(has_value() ? **this : fallback);
  }
  std::optional<std::string> to_optional() const {
    return has_value() ? std::optional<std::string>(str()) : std::nullopt;
  }
  void reset() noexcept {
    release();
    clear_bits();
  }

  friend bool operator==(const OptionalText& a, const OptionalText& b) noexcept {
    return a.has_value() == b.has_value() && *a == *b;
  }
  // Spelled out: std::optional's own template would win and call two absent texts different.
  friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) noexcept {
    return a.has_value() == b.has_value() && (!b || *a == *b);
  }
  friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a; }
  // A text compares equal only to a present one.
  friend bool operator==(const OptionalText& a, std::string_view b) noexcept { return a && *a == b; }
  friend bool operator==(const OptionalText& a, const std::string& b) noexcept { return a && *a == b; }
  friend bool operator==(const OptionalText& a, const char* b) noexcept { return a && *a == b; }

 private:
  static constexpr std::uint8_t kAbsentTag = 0;
  static constexpr std::uint8_t kHeapTag = 0xff;
  static constexpr std::size_t kInlineCapacity = 15;

  std::uint8_t tag() const noexcept { return static_cast<std::uint8_t>(bytes_[kInlineCapacity]); }
  void clear_bits() noexcept { std::memset(bytes_, 0, sizeof bytes_); }

  void assign(std::string_view text) {
    clear_bits();
    if (text.size() <= kInlineCapacity) {
      std::memcpy(bytes_, text.data(), text.size());
      bytes_[kInlineCapacity] = static_cast<char>(text.size() + 1);
      return;
    }
    if (text.size() > UINT32_MAX) throw std::length_error("OptionalText");
    char* data = new char[text.size()];
    std::memcpy(data, text.data(), text.size());
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(bytes_, &data, sizeof data);
    std::memcpy(bytes_ + sizeof data, &size, sizeof size);
    bytes_[kInlineCapacity] = static_cast<char>(kHeapTag);
  }

  void release() noexcept {
    if (tag() != kHeapTag) return;
    char* data;
    std::memcpy(&data, bytes_, sizeof data);
    delete[] data;
  }

  alignas(8) char bytes_[16];
};

std::ostream& operator<<(std::ostream& out, const OptionalText& text);

}  // namespace od::bookkeeping::bank

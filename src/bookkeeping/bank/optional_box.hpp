// An optional record kept on the heap: 8 bytes in an entry that lacks it, where std::optional keeps the whole
// record's room in every entry. For the records that entries read from MT940 rarely or never carry.
#pragma once
#include <memory>
#include <optional>
#include <utility>

namespace od::bookkeeping::bank {

template <class T>
class OptionalBox {
 public:
  OptionalBox() noexcept = default;
  OptionalBox(std::nullopt_t) noexcept {}
  OptionalBox(T value) : value_(std::make_unique<T>(std::move(value))) {}
  OptionalBox(const std::optional<T>& value) {
    if (value) value_ = std::make_unique<T>(*value);
  }
  OptionalBox(const OptionalBox& other)
      : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  OptionalBox(OptionalBox&&) noexcept = default;
  ~OptionalBox() = default;

  OptionalBox& operator=(const OptionalBox& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  OptionalBox& operator=(OptionalBox&&) noexcept = default;

  bool has_value() const noexcept { return value_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  T& operator*() noexcept { return *value_; }
  const T& operator*() const noexcept { return *value_; }
  T* operator->() noexcept { return value_.get(); }
  const T* operator->() const noexcept { return value_.get(); }
  std::optional<T> to_optional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
  void reset() noexcept { value_.reset(); }

  // By value, as std::optional compares.
  friend bool operator==(const OptionalBox& a, const OptionalBox& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  friend bool operator==(const OptionalBox& a, const T& b) { return a && *a == b; }
  friend bool operator==(const OptionalBox& a, std::nullopt_t) noexcept { return !a; }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace od::bookkeeping::bank

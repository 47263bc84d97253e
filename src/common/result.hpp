// Result type: a value or the user's (Dutch) error text. Errors never cross the dispatcher as exceptions.
#pragma once
#include <string>
#include <utility>
#include <variant>

namespace od {

// Carries the outcome of a call that can fail: fail() wraps a text in an Error, which converts
// implicitly to the Result being returned, and the caller tests ok() before reading the value or
// the text.
struct Error {
  std::string text;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error e) : v_(std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Throws std::bad_variant_access when an error is held; operator-> and operator* go through here
  // and do the same.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const std::string& error() const { return std::get<1>(v_).text; }

 private:
  // The order matters: ok() takes index 0 for success.
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : err_(std::move(e.text)), failed_(true) {}
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Empty on success, where the general template's error() throws.
  const std::string& error() const { return err_; }

 private:
  std::string err_;
  bool failed_ = false;
};

inline Error fail(std::string text) { return Error{std::move(text)}; }
inline Result<void> ok() { return {}; }

}  // namespace od

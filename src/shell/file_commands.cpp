/*
 * Carries out the file and clipboard commands on native paths. For a page's file, write_new_file
 * takes the target from a header through decode_x_path, which relies on utf8_error, then writes
 * the body to a staged file and commits it. Opening a path and filling the clipboard are passed to
 * the platform layer after a short check.
 */
#include "shell/file_commands.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_io.hpp"
#include "common/file_names.hpp"
#include "common/hex.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/staged_file.hpp"
#include "explorer/file_ops/names.hpp"
#include "platform/apps.hpp"
#include "platform/clipboard.hpp"
#include "platform/file_manager.hpp"
#include "platform/replace_file.hpp"

namespace od::shell {

std::optional<std::string> utf8_error(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto cont = [](unsigned char c) { return c >= 0x80 && c <= 0xBF; };
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = b(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    auto invalid = [&](int n) {
      return "invalid utf-8 sequence of " + std::to_string(n) + " bytes from index " + std::to_string(i);
    };
    const std::string incomplete = "incomplete utf-8 byte sequence from index " + std::to_string(i);
    // C0, C1, F5 and above, and a continuation byte without a lead get width 0, because no valid
    // sequence starts with them.
    int width = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (width == 0) return invalid(1);
    if (i + 1 >= s.size()) return incomplete;
    const unsigned char c1 = b(i + 1);
    // Some lead bytes narrow the second byte: E0 and F0 to shut out overlong forms, ED the
    // surrogates, and F4 code points above U+10FFFF.
    bool second_ok;
    if (width == 2) second_ok = cont(c1);
    else if (c == 0xE0) second_ok = c1 >= 0xA0 && c1 <= 0xBF;
    else if (c == 0xED) second_ok = c1 >= 0x80 && c1 <= 0x9F;
    else if (width == 3) second_ok = cont(c1);
    else if (c == 0xF0) second_ok = c1 >= 0x90 && c1 <= 0xBF;
    else if (c == 0xF4) second_ok = c1 >= 0x80 && c1 <= 0x8F;
    else second_ok = cont(c1);
    if (!second_ok) return invalid(1);
    // k is also the number of good bytes so far. E2 82 41 gives an invalid sequence of 2 bytes,
    // while E2 82 at the end of the text is incomplete.
    for (int k = 2; k < width; ++k) {
      if (i + k >= s.size()) return incomplete;
      if (!cont(b(i + k))) return invalid(k);
    }
    i += static_cast<std::size_t>(width);
  }
  return std::nullopt;
}

Result<std::string> decode_x_path(const std::optional<std::string>& header) {
  if (!header) return fail("Doelpad ontbreekt");
  for (unsigned char c : *header)
    if (!(c == 9 || (c >= 32 && c <= 126))) return fail("Doelpad ontbreekt");
  const std::string& in = *header;
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      const int hi = hex_digit_value(in[i + 1]), lo = hex_digit_value(in[i + 2]);
      if (hi < 0 || lo < 0) return fail("invalid digit found in string");
      // For %C3 the digits are 12 and 3, so the byte is 195; with the loop's own step, i moves
      // past all three characters.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += in[i];
    }
  }
  // Checked after decoding, because the escapes can produce bytes that the ASCII test on the
  // header never saw.
  if (auto err = utf8_error(out)) return fail(*err);
  return out;
}

Result<std::string> write_new_file(const RequestBody& body) {
  if (!body.is_bytes) return fail("Verwacht binaire data");
  auto it = body.headers.find("x-path");
  auto text = decode_x_path(it == body.headers.end() ? std::nullopt : std::optional<std::string>(it->second));
  if (!text) return fail(text.error());
  auto path = path_argument(*text);
  if (!path) return fail(path.error());
  const std::string& target = *path;
  // Leftovers of writes that were cut off in this folder go first.
  remove_stale_temporaries(std::string(parent_path(target, kNativePathStyle).value_or(".")));
  // Written under a temporary name and renamed to a free name only when whole: a write that is cut off
  // never leaves a short file that looks like the real one.
  StagedFile file(target);
  if (int err = file.open()) return fail(io_error_message_for(target, err));
  if (int err = write_all(
          file.fd(), std::string_view(reinterpret_cast<const char*>(body.bytes.data()), body.bytes.size())))
    return fail(io_error_message_for(target, err));
  // The commit may settle on another free name, so from here on the error and the answer use
  // file.path() instead of target.
  if (int err = file.commit(true)) return fail(io_error_message_for(file.path(), err));
  return display_path(file.path());
}

Result<void> open_path(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(explorer::describe_os_error(errno, path));
  struct stat lst {};
  // stat follows links, so a dangling link has already failed above. lstat looks at the entry
  // itself: a link to a folder is not taken as a folder here and goes to launch_default.
  const bool folder = ::lstat(path.c_str(), &lst) == 0 && S_ISDIR(lst.st_mode);
  if (folder) return platform::show_folder(path);
  return platform::launch_default(path);
}

Result<void> copy_files_to_clipboard(const std::vector<std::string>& paths, bool cut) {
  // An empty list is refused before the clipboard is touched, so its present contents stay.
  if (paths.empty()) return fail("OSError(22): Er zijn geen bestanden om op het klembord te zetten");
  return platform::file_clipboard().set_files({paths, cut});
}

}  // namespace od::shell

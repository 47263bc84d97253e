/*
 * Loads the input of a conversion, whole or as an open file, and writes the result beside its
 * source under another extension. Both reading routes apply the same size limit and turn failures
 * into Dutch messages that show the path in its display form. Output goes through create, write
 * and commit in that order, and write_beside_source runs all three for a result already in memory.
 */
#include "common/conversion_files.hpp"

#include <cerrno>

#include "common/file_io.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"

namespace od {
namespace {

// The path as the page sent it: the native path back in its text form.
std::string too_large_text(const std::string& path) {
  return "Kan " + display_path(path) + " niet lezen: het bestand is groter dan 512 MiB";
}

std::string read_error_text(const std::string& path, const ReadOutcome& read) {
  const std::string shown = display_path(path);
  // Tested before the errno, because open_input_file passes error 0 with this problem and there is
  // then nothing to classify.
  if (read.problem != ReadOutcome::Problem::NotRegularFile) {
    switch (kind_from_errno(read.error)) {
      case IoErrorKind::NotFound:
        return "Bestand niet gevonden: " + shown;
      case IoErrorKind::PermissionDenied:
        return "Geen toegang tot " + shown;
      default:
        break;
    }
  }
  return "Kan " + shown + " niet lezen: " + error_code_text(read.code());
}

std::string save_error_text(const std::string& target, int err) {
  return "Kan " + display_path(target) + " niet opslaan: " + system_error_text(err);
}

}  // namespace

Result<std::string> read_input_file(const std::string& path) {
  std::string bytes;
  const ReadOutcome read = read_whole_file(path, kMaxInputBytes, bytes);
  // Needs its own test first: read_error_text has no case for size and would word it as a system
  // error.
  if (read.problem == ReadOutcome::Problem::TooLarge) return fail(too_large_text(path));
  if (!read) return fail(read_error_text(path, read));
  return bytes;
}

Result<UserFile> open_input_file(const std::string& path) {
  UserFile file;
  if (const std::error_code error = file.open(path)) {
    ReadOutcome outcome{ReadOutcome::Problem::CannotOpen, error.value()};
    if (is_not_a_regular_file(error)) outcome = {ReadOutcome::Problem::NotRegularFile, 0};
    return fail(read_error_text(path, outcome));
  }
  if (file.size() > kMaxInputBytes) return fail(too_large_text(path));
  return file;
}

std::string replace_extension(std::string_view source, std::string_view extension) {
  const auto slash = source.rfind('/');
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = source.rfind('.');
  // A dot counts only past the first character of the name: "/a.b/report" and "/a/.env" just gain
  // the extension, while "/a/x.tar.gz" with "pdf" becomes "/a/x.tar.pdf".
  std::string target(dot != std::string_view::npos && dot > name_start ? source.substr(0, dot) : source);
  target += '.';
  target += extension;
  return target;
}

Result<FileBesideSource> FileBesideSource::create(const std::string& source, std::string_view extension) {
  auto file = create_unique_file(replace_extension(source, extension), 0666, save_error_text);
  if (!file) return fail(file.error());
  return FileBesideSource(std::move(file).value());
}

Result<void> FileBesideSource::write(std::string_view bytes) {
  if (const int err = file_.write(bytes)) {
    // A failed write gives up the whole file, so the caller must not go on to commit; the message
    // below still needs path() after the discard.
    file_.discard();
    return fail(save_error_text(file_.path(), err));
  }
  return ok();
}

Result<std::string> FileBesideSource::commit() {
  if (const int err = file_.keep()) return fail(save_error_text(file_.path(), err));
  return file_.path();
}

Result<std::string> write_beside_source(const std::string& source, std::string_view extension,
                                        std::string_view bytes) {
  auto file = FileBesideSource::create(source, extension);
  if (!file) return fail(file.error());
  if (auto written = file->write(bytes); !written) return fail(written.error());
  return file->commit();
}

}  // namespace od

/*
 * Gives the VAT tests real files to work on and a way to look at them from outside. TempDir owns a
 * folder for the length of a test; write_file and read_file move whole files as binary strings,
 * and mtime_of and supports_user_xattrs ask the file system about them. make_pdf turns a PdfSpec
 * into a PDF with matching offsets, so a test describes only where its file differs from the
 * smallest one.
 */
#pragma once
// Helpers for the VAT check tests: temporary folders, whole files, outside tools.
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/run_command.hpp"

namespace od::vat::test {

class TempDir {
 public:
  TempDir() {
    // mkdtemp fills in the X's in place, so it needs a writable, NUL-terminated buffer; path_ then
    // takes a copy.
    std::string pattern = (std::filesystem::temp_directory_path() / "od-vat-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload with an error code does not throw on a failed removal, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  // Only joins the names; nothing is created.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  // Truncating keeps an existing file's inode, so its mode and extended attributes survive a
  // rewrite.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  // A file that cannot be opened gives an empty string, not an error.
  buffer << in.rdbuf();
  return buffer.str();
}

using od::test::has_tool;
using od::test::run;
using od::test::RunResult;

// Whether the folder's file system keeps user.* extended attributes.
inline bool supports_user_xattrs(const std::string& folder) {
  std::string probe = folder + "/.xattr-probe";
  write_file(probe, "x");
  // Sets a real attribute, since only trying shows whether the file system takes it.
  bool ok = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  ::unlink(probe.c_str());
  return ok;
}

inline timespec mtime_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim;
}

// A small classic PDF: catalog 1, pages 2, page 3, then the extra objects.
struct PdfSpec {
  // May also name objects 1 to 3, which then replace the standard ones.
  std::map<int, std::string> extra;  // object number -> dictionary text
  int size = 0;                      // /Size; 0 means highest object + 1
  std::string info;                  // e.g. "4 0 R"; empty for none
  std::string id;                    // e.g. "[<01><01>]"; empty for none
  bool final_newline = true;
  std::string prefix;  // bytes before "%PDF-"
};

inline std::string make_pdf(const PdfSpec& spec) {
  std::map<int, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"},
  };
  for (const auto& [n, text] : spec.extra) objects[n] = text;
  std::string out = spec.prefix + "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::map<int, std::size_t> offsets;
  for (const auto& [n, text] : objects) {
    // Offsets count from "%PDF-", not from the start of the file. With a prefix they are therefore
    // too small by its length, which some tests want.
    offsets[n] = out.size() - spec.prefix.size();
    out += std::to_string(n) + " 0 obj\n" + text + "\nendobj\n";
  }
  // The map is never empty, so its last key is the highest number; the plain file has objects 1 to
  // 3 and /Size 4.
  int size = spec.size ? spec.size : objects.rbegin()->first + 1;
  std::size_t xref = out.size() - spec.prefix.size();
  out += "xref\n0 " + std::to_string(size) + "\n";
  for (int n = 0; n < size; ++n) {
    char row[32];
    // Numbers without an object get a free entry, so the table has no gaps. Both forms are 20
    // bytes long, as a classic table requires.
    if (offsets.count(n)) {
      std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", offsets[n]);
    } else {
      std::snprintf(row, sizeof row, "0000000000 %05d f\r\n", n == 0 ? 65535 : 0);
    }
    out += row;
  }
  out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R";
  if (!spec.info.empty()) out += " /Info " + spec.info;
  if (!spec.id.empty()) out += " /ID " + spec.id;
  out += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
  if (spec.final_newline) out += "\n";
  return out;
}

}  // namespace od::vat::test

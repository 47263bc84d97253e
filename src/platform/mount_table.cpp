/*
 * Turns the kernel's mount table into MountEntry records and looks up the labels and removable
 * flag of block devices. read_mount_table hands the procfs text to parse_mountinfo, which cuts
 * each line at its spaces first and decodes octal escapes afterwards, so an escaped space stays
 * inside its field. Labels are keyed by dev_t while entries hold major and minor apart, so
 * matching the two takes makedev. Nothing is cached: a call reads the system's files afresh.
 */
#include "platform/mount_table.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "common/hex.hpp"

namespace od::platform {

namespace {

// The fields are views into line and last no longer than its text. A run of spaces counts as one
// separator, so no field is empty.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Streams to the end instead of asking for a size first, because the size procfs and sysfs report
// does not tell how much text follows. A file that cannot be opened reads as "".
std::string read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

}  // namespace

std::string decode_octal_escapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      bool octal = true;
      for (size_t k = 1; k <= 3; ++k)
        if (s[i + k] < '0' || s[i + k] > '7') octal = false;
      if (octal) {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
        out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string decode_hex_escapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      int hi = hex_digit_value(s[i + 2]), lo = hex_digit_value(s[i + 3]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
  // id parent major:minor root mount-point options [optional fields...] - type source super-options
  std::vector<MountEntry> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    auto f = split_fields(line);
    // Ten is the least a full line has: six fixed fields, the dash and three after it.
    if (f.size() < 10) continue;
    // The number of optional fields varies, so type and source are found from the dash. With one
    // such field the dash is f[7], the type f[8] and the source f[9].
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 2 >= f.size()) continue;
    MountEntry e;
    std::string_view dev = f[2];
    size_t colon = dev.find(':');
    if (colon == std::string_view::npos) continue;
    std::from_chars(dev.data(), dev.data() + colon, e.major);
    std::from_chars(dev.data() + colon + 1, dev.data() + dev.size(), e.minor);
    e.mount_point = decode_octal_escapes(f[4]);
    e.fs_type = decode_octal_escapes(f[dash + 1]);
    e.source = decode_octal_escapes(f[dash + 2]);
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<MountEntry> read_mount_table() {
  return parse_mountinfo(read_small_file("/proc/self/mountinfo"));
}

std::map<dev_t, std::string> read_volume_labels(const std::string& by_label_dir) {
  std::map<dev_t, std::string> labels;
  DIR* dir = ::opendir(by_label_dir.c_str());
  if (!dir) return labels;
  while (const dirent* d = ::readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    struct stat st;
    std::string link = by_label_dir + "/" + d->d_name;
    // stat follows the link, so st_rdev is the number of the device it points to.
    if (::stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
      labels[st.st_rdev] = decode_hex_escapes(d->d_name);
  }
  ::closedir(dir);
  return labels;
}

bool is_removable_device(unsigned major, unsigned minor) {
  const std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  // A partition's sysfs folder lies inside its disk's and has no removable file, so the second try
  // reads the one in the parent folder.
  for (const char* rel : {"/removable", "/../removable"}) {
    std::string flag = read_small_file(base + rel);
    if (!flag.empty()) return flag[0] == '1';
  }
  return false;
}

}  // namespace od::platform

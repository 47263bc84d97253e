/*
 * Reads the program's arguments in two independent passes: parse_command_line looks at the
 * options, start_location at the first argument that is not one. Both treat "--" as the end of the
 * options, so a folder whose name starts with a dash can follow it.
 */
#include "shell/command_line.hpp"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>

namespace od::shell {

std::string usage_text() {
  return "Gebruik: orvalde [optie]\n"
         "\n"
         "Opties:\n"
         "  --serve[=POORT]  werken in de browser via een server op 127.0.0.1 (poort 0: een vrije poort;\n"
         "                   standaard " +
         std::to_string(kDefaultPort) +
         ")\n"
         "  --help           deze uitleg tonen\n"
         "  --version        de versie tonen\n";
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine out;
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "--version") {
      // A fresh result drops whatever came before, so help is shown even after an unknown option.
      CommandLine only;
      only.action = a == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
      return only;
    }
    if (a == "--serve") {
      out.serve = true;
    } else if (a.starts_with("--serve=")) {
      const std::string text = a.substr(8);
      unsigned v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // The whole text must be a number: "80a" leaves a rest, "-1" does not parse as unsigned and
      // "70000" exceeds the range. Only the first error's text is kept.
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v > 65535) {
        if (out.action != CommandLine::Action::Invalid) out.error = "Ongeldige poort: " + text;
        out.action = CommandLine::Action::Invalid;
        continue;
      }
      out.serve = true;
      out.port = static_cast<std::uint16_t>(v);
      out.port_fixed = false;
    } else if (a.size() > 1 && a[0] == '-' && out.action != CommandLine::Action::Invalid) {
      out.action = CommandLine::Action::Invalid;
      out.error = "Onbekende optie: " + a;
    }
  }
  return out;
}

std::optional<std::string> start_location(const std::vector<std::string>& args, const std::string& cwd) {
  bool options = true;
  for (const std::string& a : args) {
    if (options && a == "--") {
      options = false;
      continue;
    }
    // A lone "-" is not an option and is tried as a path.
    if (a.empty() || (options && a.size() > 1 && a[0] == '-')) continue;
    std::filesystem::path path(a);
    if (path.is_relative()) path = std::filesystem::path(cwd) / path;
    path = path.lexically_normal();
    struct stat st {};
    // The first candidate decides: if it does not exist, later arguments are not tried.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // A file opens its folder: "/tmp/a.txt" gives "/tmp".
    if (!S_ISDIR(st.st_mode)) path = path.parent_path();
    std::string text = path.string();
    // Normalising keeps a final slash, so "/home/" becomes "/home", while the root stays "/".
    if (text.size() > 1 && text.ends_with('/')) text.pop_back();
    return text;
  }
  return std::nullopt;
}

}  // namespace od::shell

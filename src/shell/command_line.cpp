#include "shell/command_line.hpp"

#include <charconv>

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

}  // namespace od::shell

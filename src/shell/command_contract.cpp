/*
 * Renders the command table as the text of a TypeScript file. interface_command_table writes a
 * fixed head, one property per row and a fixed tail; each property joins a name, quoted where
 * needed, with the argument type worked out from the row. The output depends only on the rows and
 * their order, so it can be compared as text.
 */
#include "shell/command_contract.hpp"

#include <cctype>

namespace od::shell {
namespace {

// Paths travel as plain strings, and optional types share the name of their base type; arguments()
// adds the optional marks.
std::string type_of(ArgType type) {
  switch (type) {
    case ArgType::String:
    case ArgType::Path:
    case ArgType::OptString:
      return "string";
    case ArgType::StringList:
    case ArgType::PathList:
      return "string[]";
    case ArgType::Bool:
    case ArgType::OptBool:
      return "boolean";
    case ArgType::Integer:
    case ArgType::UInt32:
      return "number";
    case ArgType::Object:
    case ArgType::Record:
      return "object";
  }
  return "unknown";
}

bool is_optional(ArgType type) { return type == ArgType::OptString || type == ArgType::OptBool; }

// A key as the formatter writes it: bare when it is an identifier, quoted otherwise.
std::string property_name(const std::string& name) {
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return "'" + name + "'";
  return name;
}

// A raw body takes precedence over any listed arguments. A Path "dir" followed by an OptBool
// "deep" gives "{ dir: string; deep?: boolean | null }", so an optional argument may be left out
// or sent as null.
std::string arguments(const CommandRow& row) {
  if (row.traits.raw_body) return "RawBody";
  if (row.args.empty()) return "NoArgs";
  std::string out = "{ ";
  for (std::size_t i = 0; i < row.args.size(); ++i) {
    const auto& a = row.args[i];
    if (i > 0) out += "; ";
    out += a.key + (is_optional(a.type) ? "?: " : ": ") + type_of(a.type) +
           (is_optional(a.type) ? " | null" : "");
  }
  return out + " }";
}

}  // namespace

std::string interface_command_table(const std::vector<CommandRow>& rows) {
  std::string out =
      "// Made by `make commands` from the back end's command table (src/shell/commands_*.cpp); do not "
      "edit.\n"
      "// The shell's tests fail while this file and the table differ.\n"
      "\n"
      "/** The body of a command that takes raw bytes; its parameters travel in request headers. */\n"
      "export type RawBody = ArrayBuffer | Uint8Array;\n"
      "\n"
      "/** A command without arguments. */\n"
      "export type NoArgs = Record<string, never>;\n"
      "\n"
      "/** Each command's arguments as the dispatcher decodes them; `?` marks one that may be missing or "
      "null. */\n"
      "export interface CommandArgs {\n";
  for (const auto& row : rows) out += "  " + property_name(row.name) + ": " + arguments(row) + ";\n";
  out +=
      "}\n"
      "\n"
      "export type CommandName = keyof CommandArgs;\n";
  return out;
}

}  // namespace od::shell

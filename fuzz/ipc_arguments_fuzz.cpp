// A page's command request as the router and the dispatcher take it apart: the command name from the
// address, the body's nesting check and parse, then the argument decoding of that command's row (types,
// paths made native) and every typed getter a handler uses. No command runs. The first byte picks the
// row; the rest is the body. Checked: a decoded path argument is absolute and has no NUL, and every answer
// text can be sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_commands.hpp"
#include "common/paths.hpp"
#include "explorer/search/search_query.hpp"
#include "shell/command_table.hpp"
#include "webview/router.hpp"

using namespace od;
using namespace od::shell;

namespace {

const std::vector<CommandRow>& rows() {
  static const std::vector<CommandRow> kAll = [] {
    std::vector<CommandRow> out;
    for (auto part : {explorer_commands(), documents_commands(), archives_commands(), bookkeeping_commands(),
                      vat_commands(), rates_commands()})
      for (auto& row : part) out.push_back(std::move(row));
    return out;
  }();
  return kAll;
}

void check_path(const std::string& path) {
  if (!is_absolute_path(path, kNativePathStyle) || has_embedded_nul(path)) std::abort();
}

// What the handlers read of a decoded body.
void read_arguments(const CommandRow& row, RequestBody& body) {
  if (auto refused = decode_arguments(row, body)) {
    (void)Answer::error(*refused).text();
    return;
  }
  const Args args(body);
  for (const auto& spec : row.args) {
    switch (spec.type) {
      case ArgType::String:
        (void)args.str(spec.key);
        break;
      case ArgType::Path:
        check_path(args.str(spec.key));
        break;
      case ArgType::OptString:
        (void)args.opt_str(spec.key);
        break;
      case ArgType::StringList:
        (void)args.strings(spec.key);
        break;
      case ArgType::PathList:
        for (const auto& p : args.strings(spec.key)) check_path(p);
        break;
      case ArgType::Bool:
        (void)args.boolean(spec.key);
        break;
      case ArgType::OptBool:
        (void)args.opt_bool(spec.key);
        break;
      case ArgType::Integer:
        (void)args.integer(spec.key);
        break;
      case ArgType::UInt32:
        (void)args.uint32(spec.key);
        break;
      case ArgType::Object:
        (void)Answer::json(args.object(spec.key)).text();
        break;
      case ArgType::Record:  // decoded by its command, below
        break;
    }
  }
  // The two objects that their commands decode themselves.
  if (body.json.is_object() && body.json.contains("query")) {
    (void)explorer::duplicate_query_field(body.json_text);
    if (auto q = explorer::decode_search_query(body.json["query"])) (void)path_argument(q->root);
  }
  if (row.name == "extract_archive") {
    if (auto options = archives::extract_options_from_json(args.object("options")))
      check_path(options->target);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const CommandRow& row = rows()[data[0] % rows().size()];
  static const webview::AssetStore kAssets({});
  const webview::Router router(
      kAssets,
      [&row](std::string command, std::string, RequestBody body, std::function<void(Answer)> done) {
        if (command != row.name) std::abort();
        read_arguments(row, body);
        done(Answer::null());
      },
      "loopback");
  webview::RouteRequest request{"POST",
                                "/ipc/" + row.name,
                                {{"content-type", "application/json"}},
                                Bytes(data + 1, data + size),
                                "main"};
  router.handle(request, [](webview::RouteResponse r) {
    if (r.status != 200 && r.status != 422) std::abort();
  });
  return 0;
}

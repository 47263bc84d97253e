#include "documents/convert/convert_files.hpp"
#include "documents/imaging/image_to_jpeg.hpp"
#include "documents/office/preview_cache.hpp"
#include "documents/spreadsheet/read_workbook.hpp"
#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> documents_commands() {
  return {
      // Workbooks can be large: read on the blocking pool while the task waits.
      {"read_spreadsheet", Kind::Blocking, {{"path", ArgType::String}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(documents::read_workbook(args.str("path")));
       }},
      {"image_as_jpg", Kind::Blocking, {{"path", ArgType::String}},
       [](const CommandContext&, const Args& args) {
         auto jpeg = documents::image_as_jpg(args.str("path"));
         return jpeg ? Answer::bytes(std::move(jpeg).value()) : Answer::error(jpeg.error());
       }},
      {"office_preview_pdf", Kind::Blocking, {{"path", ArgType::String}},
       [](const CommandContext& ctx, const Args& args) {
         if (!ctx.folders || ctx.folders->local.empty()) {
           return Answer::error("De map voor lokale gegevens is niet bekend");
         }
         return Answer::from(
             documents::office_to_pdf_cached(args.str("path"), ctx.folders->local + "/voorbeeld", {}));
       }},
      {"convert_files", Kind::Blocking, {{"paths", ArgType::StringList}, {"target", ArgType::String}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(documents::convert_files(args.strings("paths"), args.str("target"), {}));
       }},
  };
}

}  // namespace od::shell

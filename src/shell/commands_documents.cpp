#include "bookkeeping/bank/conversion.hpp"
#include "documents/convert/convert_files.hpp"
#include "documents/imaging/image_to_jpeg.hpp"
#include "documents/ocr/ocr_commands.hpp"
#include "documents/ocr/tesseract_platform.hpp"
#include "documents/office/preview_cache.hpp"
#include "documents/pdf/first_page.hpp"
#include "documents/spreadsheet/read_workbook.hpp"
#include "shell/command_table.hpp"

namespace od::shell {

namespace ocr = documents::ocr;

namespace {

// The conversion command hands bank statements to the bookkeeping formats.
Result<documents::ConvertOutcome> convert_bank(const std::string& path, bool to_camt) {
  auto converted = bookkeeping::bank::convert_bank_file(path, to_camt);
  if (!converted) return fail(converted.error());
  return documents::ConvertOutcome{converted->created, converted->warnings};
}

}  // namespace

std::vector<CommandRow> documents_commands() {
  return {
      // Workbooks can be large: read on the blocking pool while the task waits.
      {"read_spreadsheet",
       Kind::Blocking,
       {{"path", ArgType::Path}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(documents::read_workbook(args.str("path")));
       }},
      {"image_as_jpg",
       Kind::Blocking,
       {{"path", ArgType::Path}},
       [](const CommandContext&, const Args& args) {
         auto jpeg = documents::image_as_jpg(args.str("path"));
         return jpeg ? Answer::bytes(std::move(jpeg).value()) : Answer::error(jpeg.error());
       }},
      // The first page of a clicked PDF, shown until the preview's renderer has drawn it.
      {"pdf_first_page",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"width", ArgType::UInt32}},
       [](const CommandContext&, const Args& args) {
         auto page = documents::pdf_first_page(args.str("path"), args.uint32("width"));
         return page ? Answer::bytes(std::move(page).value()) : Answer::error(page.error());
       }},
      {"office_preview_pdf",
       Kind::Blocking,
       {{"path", ArgType::Path}},
       [](const CommandContext& ctx, const Args& args) {
         if (!ctx.folders || ctx.folders->local.empty()) {
           return Answer::error("De map voor lokale gegevens is niet bekend");
         }
         return Answer::from(
             documents::office_to_pdf_cached(args.str("path"), ctx.folders->local + "/voorbeeld", {}));
       }},
      {"convert_files",
       Kind::Blocking,
       {{"paths", ArgType::PathList}, {"target", ArgType::String}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(
             documents::convert_files(args.strings("paths"), args.str("target"), {}, convert_bank));
       },
       {.changes_files = true}},
      // Listing the model files starts no engine, so the window thread answers at once.
      {"ocr_languages",
       Kind::Inline,
       {},
       [](const CommandContext&, const Args&) {
         return Answer::json(Json(ocr::tesseract_platform().available_languages()));
       }},
      {"ocr_image",
       Kind::Blocking,
       {},
       [](const CommandContext&, const Args& args) {
         if (!args.is_bytes()) return Answer::error(ocr::kExpectImageBytesText);
         return Answer::from(ocr::recognize_image(ocr::tesseract_platform(), args.bytes(),
                                                  ocr::language_from_header(args.header("x-language")),
                                                  false));
       },
       {.raw_body = true, .max_body = 64u << 20}},  // a page rendered as PNG
      {"ocr_file",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"language", ArgType::OptString}, {"autoRotate", ArgType::OptBool}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(ocr::ocr_file(ocr::tesseract_platform(), args.str("path"),
                                           args.opt_str("language"),
                                           args.opt_bool("autoRotate").value_or(false)));
       }},
      {"ocr_rotation",
       Kind::Blocking,
       {{"path", ArgType::Path}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(ocr::ocr_rotation(ocr::tesseract_platform(), args.str("path")));
       }},
      {"ocr_file_readings",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"language", ArgType::OptString}, {"rotation", ArgType::UInt32}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(ocr::ocr_file_readings(ocr::tesseract_platform(), args.str("path"),
                                                    args.opt_str("language"), args.uint32("rotation")));
       }},
  };
}

}  // namespace od::shell

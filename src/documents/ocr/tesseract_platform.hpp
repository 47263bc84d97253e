// The recognizer's platform on this system: libvips decodes and draws, Tesseract 5 reads. Installed
// languages are the tessdata folder's models, reported as BCP-47 tags through a fixed table; a tag from
// the page only ever selects one of those, it never becomes a file name.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/ocr/ocr_platform.hpp"

namespace od::documents::ocr {

inline constexpr double kMaxImageDimension = 10000;

struct LanguageModel {
  std::string_view model;  // the traineddata name
  std::string_view tag;    // BCP-47
};

// The model of a tag among the installed ones: the same tag (case ignored), else the same primary language.
std::optional<LanguageModel> model_for_tag(std::string_view tag,
                                           const std::vector<std::string>& installed_models);

// The user's languages as tags, from LANGUAGE, LC_ALL, LC_MESSAGES and LANG ("nl_NL.UTF-8" gives "nl-NL").
std::vector<std::string> profile_language_tags();

class TesseractPlatform final : public OcrPlatform {
 public:
  // profile: the user's languages in order of preference.
  TesseractPlatform(std::string tessdata_folder, std::vector<std::string> profile);
  ~TesseractPlatform() override;

  OcrResult<std::unique_ptr<BitmapDecoder>> bitmap_from_bytes(std::vector<std::uint8_t> bytes) override;
  double max_image_dimension() const override { return kMaxImageDimension; }
  OcrResult<std::unique_ptr<OcrEngine>> create_ocr_engine(
      const std::optional<std::string>& language) override;
  std::vector<std::string> available_languages() override;

  // The models present in the folder with a known tag, in the table's order.
  std::vector<std::string> installed_models() const;

  struct Pool;

 private:
  std::string folder_;
  std::vector<std::string> profile_;
  std::shared_ptr<Pool> pool_;
};

// The tessdata folder: $TESSDATA_PREFIX when set, else Debian's.
std::string default_tessdata_folder();

// The program's platform: the default folder and the user's languages, with Dutch after them.
OcrPlatform& tesseract_platform();

}  // namespace od::documents::ocr

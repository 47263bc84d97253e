#pragma once
// The workbook preview behind `read_spreadsheet`: every sheet's bounded block of display values.

#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "documents/spreadsheet/sheet_cells.hpp"

namespace od::documents {

void to_json(od::Json& out, const SheetPreview& sheet);

od::Result<std::vector<SheetPreview>> read_workbook(const std::string& path);

}  // namespace od::documents

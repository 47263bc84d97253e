#pragma once
// The readers of the workbook formats. Each throws WorkbookError when the workbook cannot be
// opened; a sheet that cannot be read is left out.

#include <functional>
#include <string>
#include <vector>

#include "documents/spreadsheet/sheet_cells.hpp"

namespace od::documents {

struct WorkbookSheets {
  std::size_t listed = 0;  // sheets the workbook names, read or not
  std::vector<SheetPreview> sheets;
  std::size_t memory = 0;  // the previews' share of max_reading_memory
};

WorkbookSheets read_xlsx(const std::string& path);
WorkbookSheets read_xlsb(const std::string& path);
WorkbookSheets read_xls(const std::string& path);
WorkbookSheets read_ods(const std::string& path);

// Reads one sheet through `fill`; a sheet whose reading fails is left out, but a reading that grows beyond
// its cap (ReadingTooLarge) fails as a whole.
void add_sheet(WorkbookSheets& out, std::string name, bool hidden,
               const std::function<void(SheetCells&)>& fill);

}  // namespace od::documents

"""The cells of a workbook as another reader sees them, in the display form of our preview.

Usage: peer_cells.py openpyxl|xlrd PATH. Prints a JSON list of sheets {name, hidden, rows}, rows
from A1, each cell null, a number or a text: booleans "WAAR"/"ONWAAR", dates "YYYY-MM-DD" with
"THH:MM" when the time is not midnight to the minute, durations as days, errors as their code.
Trailing empty rows are left out.
"""
import datetime
import json
import sys
import warnings

warnings.simplefilter("ignore")


def date_text(d):
    # Serials become times through floating point (14:30 may come out as 14:29:59.999999); to the
    # nearest millisecond first, as the preview does.
    if isinstance(d, datetime.datetime):
        d = d + datetime.timedelta(microseconds=500)
    text = "%04d-%02d-%02d" % (d.year, d.month, d.day)
    if isinstance(d, datetime.datetime) and (d.hour or d.minute):
        text += "T%02d:%02d" % (d.hour, d.minute)
    return text


def trimmed(rows):
    while rows and all(v is None for v in rows[-1]):
        rows.pop()
    return rows


def with_openpyxl(path):
    import openpyxl

    book = openpyxl.load_workbook(path, data_only=True)
    sheets = []
    for ws in book.worksheets:
        rows = []
        for row in ws.iter_rows(min_row=1, min_col=1, max_row=ws.max_row, max_col=ws.max_column, values_only=True):
            cells = []
            for v in row:
                if isinstance(v, bool):
                    v = "WAAR" if v else "ONWAAR"
                elif isinstance(v, (datetime.datetime, datetime.date)):
                    v = date_text(v)
                elif isinstance(v, datetime.timedelta):
                    v = v.total_seconds() / 86400
                elif isinstance(v, datetime.time):
                    raise SystemExit("a time of day without a date is not compared")
                cells.append(v)
            rows.append(cells)
        sheets.append({"name": ws.title, "hidden": ws.sheet_state != "visible", "rows": trimmed(rows)})
    return sheets


def with_xlrd(path):
    import xlrd

    book = xlrd.open_workbook(path)
    sheets = []
    for sh in book.sheets():
        rows = []
        for r in range(sh.nrows):
            cells = []
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                t, v = cell.ctype, cell.value
                if t in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    v = None
                elif t == xlrd.XL_CELL_BOOLEAN:
                    v = "WAAR" if v else "ONWAAR"
                elif t == xlrd.XL_CELL_ERROR:
                    v = xlrd.error_text_from_code[v]
                elif t == xlrd.XL_CELL_DATE:
                    v = date_text(xlrd.xldate.xldate_as_datetime(v, book.datemode))
                cells.append(v)
            rows.append(cells)
        sheets.append({"name": sh.name, "hidden": sh.visibility != 0, "rows": trimmed(rows)})
    return sheets


if __name__ == "__main__":
    reader, path = sys.argv[1], sys.argv[2]
    sheets = with_openpyxl(path) if reader == "openpyxl" else with_xlrd(path)
    json.dump(sheets, sys.stdout, ensure_ascii=False)

"""Independent reading and writing of the contact book's workbooks for its tests.

  workbooks.py headings FILE                 sheet name and heading row, one per line
  workbooks.py fill TEMPLATE OUT N FIRST [dup=R] [blank=R]
        writes N contacts (numbered from FIRST) under the template's sheet name and
        headings into OUT (.xls through xlwt, .xlsx through openpyxl) and their values
        into OUT.json; dup=R gives row R an existing name, blank=R leaves row R's first
        cell blank and puts one more contact below it
  workbooks.py check FILE EXPECTED.json EXTRA
        the workbook holds every contact of the JSON with every field in its column,
        plus EXTRA other rows
  workbooks.py dump FILE                     sheet name, then each row tab-separated
  workbooks.py blanks OUT MB
        writes an .xlsx of the template's headings and one contact whose sheet then
        holds MB megabytes of blanks, deflated a megabyte at a time
"""
import json
import sys

import xlrd

HEADINGS = ["姓名", "号码1", "号码2", "号码3", "号码4", "号码5", "号码6", "号码7", "号码8",
            "Email", "homepage", "备注", "单位", "部门", "职务", "分组"]
GROUPS = ["同事", "家人", "朋友", "客户"]
SURNAMES = "王李张刘陈杨黄赵周吴"


def contact(i):
    """A contact's 16 values; 号码1 is written as a number, as a spreadsheet keeps digits,
    and so is 号码6 of every fifth contact, a number with a fraction (in the General
    format, which xlwt stores by its code)."""
    name = SURNAMES[i % 10] + "联系人" + str(i)
    return [name, 13800000000 + i, "010-6000%04d" % i, "" if i % 3 else "0755-%d" % i, "", "",
            i + 0.5 if i % 5 == 0 else "", "",
            "4008%03d" % (i % 1000) if i % 7 == 0 else "",
            "user%d@example.cn" % i, "www.site%d.cn" % i, "备注%d，含逗号,和'引号'" % i,
            "塔维公司%d部" % (i % 5), "研发" if i % 2 else "销售", "经理" if i % 4 == 0 else "",
            GROUPS[i % 4]]


def as_text(v):
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)


def read(path):
    """Sheet name and rows of values as text, from .xls or .xlsx."""
    if path.lower().endswith(".xlsx"):
        import openpyxl
        wb = openpyxl.load_workbook(path)
        ws = wb.worksheets[0]
        rows = [[("" if c is None else as_text(c)) for c in r] for r in ws.iter_rows(values_only=True)]
        return ws.title, rows
    book = xlrd.open_workbook(path)
    sh = book.sheet_by_index(0)
    return sh.name, [[as_text(sh.cell_value(r, c)) for c in range(sh.ncols)] for r in range(sh.nrows)]


def fill(template, out, n, first, dup=None, blank=None):
    sheet, rows = read(template)
    headings = rows[0]
    values = [contact(first + k) for k in range(n)]
    if dup is not None:
        values[dup - 2][0] = "张三"
    written = list(values)
    if blank is not None:
        written = values[:blank - 2] + [[""] + values[blank - 2][1:]] + values[blank - 2:]
    if out.lower().endswith(".xlsx"):
        import openpyxl
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = sheet
        ws.append(headings)
        for r in written:
            ws.append([v if v != "" else None for v in r])
        wb.save(out)
    else:
        import xlwt
        wb = xlwt.Workbook(encoding="utf-8")
        ws = wb.add_sheet(sheet)
        for c, h in enumerate(headings):
            ws.write(0, c, h)
        for r, row in enumerate(written, start=1):
            for c, v in enumerate(row):
                if v != "":
                    ws.write(r, c, v)
        wb.save(out)
    with open(out + ".json", "w", encoding="utf-8") as f:
        json.dump([[as_text(v) for v in r] for r in values], f, ensure_ascii=False)


def check(path, expected_json, extra):
    sheet, rows = read(path)
    problems = []
    if [h.lower() for h in rows[0]] != [h.lower() for h in HEADINGS]:
        problems.append("headings %r" % rows[0])
    with open(expected_json, encoding="utf-8") as f:
        expected = json.load(f)
    by_name = {r[0]: r for r in rows[1:]}
    for e in expected:
        got = by_name.get(e[0])
        if got is None:
            problems.append("missing %s" % e[0])
        elif [g.strip() for g in got[:16]] != e:
            problems.append("row %s: %r != %r" % (e[0], got, e))
    if len(rows) - 1 != len(expected) + extra:
        problems.append("%d rows, expected %d" % (len(rows) - 1, len(expected) + extra))
    print(sheet)
    for p in problems[:20]:
        print(p)
    return 1 if problems else 0


def blanks(out, megabytes):
    import zipfile
    from xml.sax.saxutils import escape

    def row(r, values):
        cells = "".join('<c r="%s%d" t="inlineStr"><is><t>%s</t></is></c>' % (chr(65 + c), r, escape(str(v)))
                        for c, v in enumerate(values) if v != "")
        return '<row r="%d">%s</row>' % (r, cells)

    main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg_ns = "http://schemas.openxmlformats.org/package/2006/relationships"
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>' % (pkg_ns, rel_ns))
        z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="%s" sheetId="1" '
                   'r:id="rId1"/></sheets></workbook>' % (main_ns, rel_ns, "塔维智能电话本导入模板"))
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" '
                   'Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % (pkg_ns, rel_ns))
        with z.open("xl/worksheets/sheet1.xml", "w") as f:
            f.write(('<worksheet xmlns="%s"><sheetData>%s%s' % (main_ns, row(1, HEADINGS), row(2, contact(1))))
                    .encode("utf-8"))
            megabyte = b" " * (1 << 20)
            for _ in range(megabytes):
                f.write(megabyte)
            f.write(b"</sheetData></worksheet>")


def main():
    cmd = sys.argv[1]
    if cmd == "headings":
        sheet, rows = read(sys.argv[2])
        print(sheet)
        for h in (rows[0] if rows else []):
            print(h)
        print("rows=%d" % (len(rows) - 1))
        return 0
    if cmd == "fill":
        opts = dict(a.split("=") for a in sys.argv[6:])
        fill(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]),
             int(opts["dup"]) if "dup" in opts else None, int(opts["blank"]) if "blank" in opts else None)
        return 0
    if cmd == "check":
        return check(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    if cmd == "blanks":
        blanks(sys.argv[2], int(sys.argv[3]))
        return 0
    if cmd == "dump":
        sheet, rows = read(sys.argv[2])
        print(sheet)
        for r in rows:
            print("\t".join(r))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())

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
  workbooks.py book DB N FIRST
        adds N contacts (numbered from FIRST) and the odd ones to the book DB, every
        value as the text the book keeps
  workbooks.py fods TEMPLATE OUT N FIRST
        writes N contacts (numbered from FIRST) and the odd ones, numbers as numbers,
        under the template's sheet name and headings as a flat OpenDocument sheet, and
        the sheet name and its rows as text into OUT.json
  workbooks.py soffice FORMAT OUTDIR FILE...
        converts the files into FORMAT (xls, xlsx) in OUTDIR with one process of the
        spreadsheet program, on a profile of its own in OUTDIR
  workbooks.py names DB N
        replaces the book's contacts by N that hold a name alone, 联系人000001 on, in
        the order of their ids
  workbooks.py sheets FILE
        each sheet of the workbook (.xls, .xlsx) read one at a time: its name, its rows,
        its headings, its first and last name; then how many of the names, sheet after
        sheet, are 联系人000001, 联系人000002 ... in turn
  workbooks.py same [--text] A B [A B ...]
        A holds what B holds, cell by cell: each a workbook (.xls, .xlsx), a book (.mdb:
        its exchange columns in the order of the ids under their headings) or a sheet of
        text (.json, as fods writes); a cell's kind counts (a number is not its digits as
        text) unless --text; prints for each pair the sheet name, the size and the count
        of cells that differ
"""
import functools
import json
import os
import pathlib
import re
import shutil
import signal
import sqlite3
import subprocess
import sys

import xlrd
from xml.sax.saxutils import escape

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


# What a user may have in a cell besides the plain contacts: digits kept as text (leading
# zeros, more digits than a number keeps), text that a spreadsheet program would take
# for a number, a date, a formula or a truth value, characters of the code page beyond
# GB2312, white space inside and around a text, line breaks, texts longer than a record
# of the .xls format (in one byte a character and in two), and numbers whole, negative,
# fractional and of fifteen digits.
ODD_CONTACTS = [
    ["镕喆堃", "0013800138000", "12345678901234567890", "+86 (10) 6000-1234", "1e5", "1.50", "-0", 0, -42,
     "a.b@例子.中国", "http://例子.cn/?a=1&b=<2>", " 前后有空格  两个空格\t制表 ", "=1+1", "TRUE", "2024-01-02",
     "同事"],
    ["€ 欧元", 123456789012345, 0.25, "", "", "", "", "", "", "", "", "第一行\n第二行\n\n第四行",
     "「引号」“”‘’", "'单引号", '"双引号"', "分组"],
    ["长备注", "", "", "", "", "", "", "", "", "", "", "塔维智能电话本，长备注。" * 700, "", "", "", ""],
    ["long remark", "", "", "", "", "", "", "", "", "", "", "A long remark, in one byte a character. " * 300,
     "", "", "", ""],
]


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


def add_to_book(db, n, first):
    con = sqlite3.connect(db)
    rows = [[as_text(v) for v in contact(first + k)] for k in range(n)] + \
        [[as_text(v) for v in r] for r in ODD_CONTACTS]
    con.executemany("insert into book (%s) values (%s)" % (",".join(HEADINGS), ",".join("?" * 16)), rows)
    con.commit()
    con.close()


def name_only(k):
    return "联系人%06d" % k


def names(db, n):
    con = sqlite3.connect(db)
    con.execute("delete from book")
    con.executemany("insert into book (id, 姓名) values (?, ?)", ((k, name_only(k)) for k in range(1, n + 1)))
    con.commit()
    con.close()


def each_sheet(path):
    """Each sheet's name, headings and the texts of its first column below them, one sheet
    held at a time."""
    if path.lower().endswith(".xlsx"):
        import openpyxl
        wb = openpyxl.load_workbook(path, read_only=True)
        for ws in wb.worksheets:
            rows = ws.iter_rows(values_only=True)
            first = next(rows, None)
            headings = [("" if c is None else as_text(c)) for c in first] if first is not None else None
            yield ws.title, headings, [("" if r[0] is None else as_text(r[0])) if r else "" for r in rows]
        wb.close()
        return
    book = xlrd.open_workbook(path, on_demand=True)
    for i in range(book.nsheets):
        sh = book.sheet_by_index(i)
        headings = [as_text(v) for v in sh.row_values(0)] if sh.nrows else None
        yield sh.name, headings, [as_text(v) for v in sh.col_values(0, 1)] if sh.nrows else []
        book.unload_sheet(i)


def sheets(path):
    in_turn = 0
    broken = False
    for name, headings, data in each_sheet(path):
        rows = len(data) + (headings is not None)
        print("%s\t%d\t%s\t%s\t%s" % (name, rows, ",".join(h for h in (headings or []) if h),
                                     data[0] if data else "", data[-1] if data else ""))
        for d in data:
            if not broken and d == name_only(in_turn + 1):
                in_turn += 1
            else:
                broken = True
    print("in turn %d" % in_turn)


def odf_cell(v):
    if v == "":
        return "<table:table-cell/>"
    if not isinstance(v, str):
        return '<table:table-cell office:value-type="float" office:value="%r"/>' % v
    # White space kept as the format keeps it: each space an element, each line a
    # paragraph of its own.
    def line(t):
        return escape(t).replace(" ", "<text:s/>")
    paragraphs = "".join("<text:p>%s</text:p>" % line(t) for t in v.split("\n"))
    return '<table:table-cell office:value-type="string">%s</table:table-cell>' % paragraphs


def fods(template, out, n, first):
    sheet, rows = read(template)
    # The spreadsheet program drops a tab of this format's cells: the book's own tab goes
    # only from the book to the program.
    values = [contact(first + k) for k in range(n)] + \
        [[v.replace("\t", "") if isinstance(v, str) else v for v in r] for r in ODD_CONTACTS]
    body = "".join("<table:table-row>%s</table:table-row>" % "".join(odf_cell(v) for v in r)
                   for r in [rows[0]] + values)
    with open(out, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>'
                '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
                'office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body>'
                '<office:spreadsheet><table:table table:name="%s">%s</table:table></office:spreadsheet>'
                '</office:body></office:document>' % (escape(sheet), body))
    with open(out + ".json", "w", encoding="utf-8") as f:
        json.dump({"sheet": sheet, "rows": [rows[0]] + [[as_text(v) for v in r] for r in values]}, f,
                  ensure_ascii=False)


# Far beyond the few seconds a conversion takes on a busy machine, within the test's own
# bound.
SOFFICE_DEADLINE = 45


def soffice(fmt, outdir, files):
    exe = shutil.which("soffice")
    if exe is None:
        print("The spreadsheet program (soffice) is not installed: scripts/deps.sh installs Debian's "
              "libreoffice-calc-nogui")
        return 1
    profile = pathlib.Path(outdir).resolve() / "profile"
    settings = profile / "user" / "registrymodifications.xcu"
    # A profile that has not met this version of the program runs its graphics self-test
    # first, some eight seconds of processor time; one that says it has, does not.
    xcd = pathlib.Path(os.path.realpath(exe)).parent.parent / "share" / "registry" / "main.xcd"
    version = re.search(r'<prop oor:name="ooSetupVersion">\s*<value>([^<]*)</value>',
                        xcd.read_text(encoding="utf-8", errors="replace")) if xcd.exists() else None
    if version and not settings.exists():
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text(
            '<?xml version="1.0" encoding="UTF-8"?><oor:items xmlns:oor="http://openoffice.org/2001/registry" '
            'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            '<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse">'
            '<value>%s</value></prop></item></oor:items>\n' % version.group(1), encoding="utf-8")
    cmd = [exe, "-env:UserInstallation=" + profile.as_uri(), "--headless", "--norestore", "--convert-to", fmt,
           "--outdir", outdir] + files
    # A session of its own, so that a program that hangs goes with every process it started.
    p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         start_new_session=True)
    try:
        printed, _ = p.communicate(timeout=SOFFICE_DEADLINE)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        printed, _ = p.communicate()
        print("soffice did not finish within %d s; it printed:\n%s" %
              (SOFFICE_DEADLINE, printed.decode(errors="replace")))
        return 1
    written = [os.path.join(outdir, pathlib.Path(f).stem + "." + fmt) for f in files]
    missing = [w for w in written if not os.path.exists(w)]
    if p.returncode != 0 or missing:
        print("soffice exited with %d, writing no %s; it printed:\n%s" %
              (p.returncode, ", ".join(missing), printed.decode(errors="replace")))
        return 1
    return 0


@functools.lru_cache(maxsize=None)
def typed(path):
    """Sheet name (None for a book) and rows of cells, each None when empty, else its
    kind and value; empty cells and rows at the ends left out."""
    if path.lower().endswith(".mdb"):
        con = sqlite3.connect(pathlib.Path(path).resolve().as_uri() + "?mode=ro", uri=True)
        cur = con.execute("select %s from book order by id" % ",".join(HEADINGS))
        # As the book's export writes them: the columns' names, then each value.
        rows = [[("text", d[0]) for d in cur.description]] + \
            [[("number", float(v)) if isinstance(v, (int, float)) else ("text", v) for v in r] for r in cur]
        con.close()
        name = None
    elif path.lower().endswith(".json"):
        with open(path, encoding="utf-8") as f:
            sheet = json.load(f)
        name, rows = sheet["sheet"], [[("text", v) for v in r] for r in sheet["rows"]]
    elif path.lower().endswith(".xlsx"):
        import openpyxl
        wb = openpyxl.load_workbook(path, read_only=True)
        ws = wb.worksheets[0]
        kinds = {"s": "text", "n": "number", "b": "truth", "d": "date", "e": "error", "f": "formula"}
        rows = [[(kinds.get(c.data_type, c.data_type), float(c.value) if c.data_type == "n" and c.value is not None
                  else c.value) for c in r] for r in ws.iter_rows()]
        name = ws.title
        wb.close()
    else:
        sh = xlrd.open_workbook(path).sheet_by_index(0)
        kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_BOOLEAN: "truth",
                 xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_ERROR: "error"}
        rows = [[(kinds.get(c.ctype, c.ctype), c.value) for c in sh.row(r)] for r in range(sh.nrows)]
        name = sh.name
    # An empty text is an empty cell, as a spreadsheet shows it.
    rows = [[None if v is None or v == "" else (k, v) for k, v in r] for r in rows]
    for r in rows:
        while r and r[-1] is None:
            r.pop()
    while rows and not rows[-1]:
        rows.pop()
    return name, rows


def same(pairs, text):
    failed = 0
    for a, b in pairs:
        (name_a, rows_a), (name_b, rows_b) = typed(a), typed(b)
        if text:
            rows_a, rows_b = ([[c and as_text(c[1]) for c in r] for r in rows] for rows in (rows_a, rows_b))
        height = max(len(rows_a), len(rows_b))
        width = max([len(r) for r in rows_a + rows_b] + [0])
        at = lambda rows, r, c: rows[r][c] if r < len(rows) and c < len(rows[r]) else None
        differ = [(r, c) for r in range(height) for c in range(width) if at(rows_a, r, c) != at(rows_b, r, c)]
        print("%s, %d x %d, %d cells differ" % (name_a or name_b, height, width, len(differ)))
        for r, c in differ[:20]:
            print("%s%d: %r != %r" % (chr(65 + c), r + 1, at(rows_a, r, c), at(rows_b, r, c)))
        other_name = name_a and name_b and name_a != name_b
        if other_name:
            print("sheet %r != %r" % (name_a, name_b))
        if differ or other_name:
            failed = 1
    return failed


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
    if cmd == "book":
        add_to_book(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        return 0
    if cmd == "fods":
        fods(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
        return 0
    if cmd == "names":
        names(sys.argv[2], int(sys.argv[3]))
        return 0
    if cmd == "sheets":
        sheets(sys.argv[2])
        return 0
    if cmd == "soffice":
        return soffice(sys.argv[2], sys.argv[3], sys.argv[4:])
    if cmd == "same":
        text = sys.argv[2] == "--text"
        files = sys.argv[2 + text:]
        return same(zip(files[::2], files[1::2]), text)
    if cmd == "dump":
        sheet, rows = read(sys.argv[2])
        print(sheet)
        for r in rows:
            print("\t".join(r))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())

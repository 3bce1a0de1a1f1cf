#!/usr/bin/python3
"""Writes a workbook of ROWS rows and 20 columns as spreadsheet programs lay one out (shared
strings, a style with a number format), straight with zipfile, so that a large one takes seconds:
every other column text, the others numbers shown with two decimals.
With CSV and XML named too, the same objects as they show (a number with its thousands groups
and decimal comma) go into a delimited text file and an XML data file, for the merge to be timed
on each.
Usage: gen-sheet.py OUT.xlsx ROWS [OUT.csv OUT.xml]"""
import sys
import zipfile

out, rows = sys.argv[1], int(sys.argv[2])
also = sys.argv[3:5]
cols = 20
letters = [chr(ord("A") + c) for c in range(cols)]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    ct = "application/vnd.openxmlformats-officedocument.spreadsheetml."
    z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.'
               'openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
               'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/>'
               '<Override PartName="/xl/workbook.xml" ContentType="' + ct + 'sheet.main+xml"/>'
               '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="' + ct +
               'worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="' + ct +
               'sharedStrings+xml"/><Override PartName="/xl/styles.xml" ContentType="' + ct +
               'styles+xml"/></Types>')
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    z.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.'
               'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="' +
               rel + 'officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", '<?xml version="1.0"?><workbook xmlns="http://schemas.'
               'openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxml'
               'formats.org/officeDocument/2006/relationships"><sheets><sheet name="Ark1" '
               'sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0"?><Relationships xmlns='
               '"http://schemas.openxmlformats.org/package/2006/relationships"><Relationship '
               'Id="rId1" Type="' + rel + 'worksheet" Target="worksheets/sheet1.xml"/>'
               '<Relationship Id="rId2" Type="' + rel + 'sharedStrings" '
               'Target="sharedStrings.xml"/><Relationship Id="rId3" Type="' + rel + 'styles" '
               'Target="styles.xml"/></Relationships>')
    z.writestr("xl/styles.xml", '<?xml version="1.0"?><styleSheet xmlns="http://schemas.'
               'openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="2"><xf numFmtId="0"/>'
               '<xf numFmtId="4"/></cellXfs></styleSheet>')
    strings = []
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as s:
        s.write(b'<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/'
                b'spreadsheetml/2006/main"><sheetData>')
        head = "".join('<c r="%s1" t="s"><v>%d</v></c>' % (letters[c], c) for c in range(cols))
        strings += ["felt%d" % (c + 1) for c in range(cols)]
        s.write(('<row r="1">%s</row>' % head).encode())
        for r in range(2, rows + 2):
            cells = []
            for c in range(cols):
                if c % 2 == 0:
                    cells.append('<c r="%s%d" t="s"><v>%d</v></c>' % (letters[c], r, len(strings)))
                    strings.append("verdi %d-%d" % (r, c + 1))
                else:
                    cells.append('<c r="%s%d" s="1"><v>%d.25</v></c>' % (letters[c], r, r * c))
            s.write(('<row r="%d">%s</row>' % (r, "".join(cells))).encode())
        s.write(b"</sheetData></worksheet>")
    with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as s:
        s.write(('<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/'
                 'spreadsheetml/2006/main" count="%d">' % len(strings)).encode())
        for t in strings:
            s.write(("<si><t>%s</t></si>" % t).encode())
        s.write(b"</sst>")


def shown(r, c):
    if c % 2 == 0:
        return "verdi %d-%d" % (r, c + 1)
    return "{:,}".format(r * c).replace(",", "\u00a0") + ",25"  # format 4, as a Norwegian sees it


if also:
    with open(also[0], "w", encoding="utf-8") as csv, open(also[1], "w", encoding="cp1252") as xml:
        csv.write(";".join("felt%d" % (c + 1) for c in range(cols)) + "\n")
        xml.write('<?xml version="1.0" encoding="windows-1252"?>\n<ark>\n')
        for r in range(2, rows + 2):
            csv.write(";".join(shown(r, c) for c in range(cols)) + "\n")
            xml.write("<rad>\n" + "".join("<felt%d>%s</felt%d>\n" % (c + 1, shown(r, c), c + 1)
                                          for c in range(cols)) + "</rad>\n")
        xml.write("</ark>\n")

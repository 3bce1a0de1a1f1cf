#!/usr/bin/python3
"""Writes the data-source fixtures with the programs people use: the workbook with openpyxl, then
LibreOffice Calc (headless, Norwegian locale) turns it into a spreadsheet and delimited text of
every kind the readers take. Run from this folder; needs python3-openpyxl, python3-odf and
libreoffice-calc-nogui."""
import csv
import datetime
import os
import shutil
import subprocess
import tempfile

import sys
import zipfile

import openpyxl
from odf.opendocument import OpenDocumentSpreadsheet, OpenDocumentText
from odf.table import CoveredTableCell, Table, TableCell, TableRow
from odf.text import P
from openpyxl.styles import Alignment

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")

HEADINGS = ["navn", "postnr", "by", "beløp", "andel", "dato", "medlem", "merknad"]
ROWS = [
    ["Bjørg Ærø Håkonsen", 150, "Ålesund", 1234.5, 0.256, datetime.date(2023, 3, 15), True,
     'sa "hei"; takk, og «farvel»'],
    ["Øystein Åsen", 7, "Tromsø", -3.5, 1, datetime.date(1999, 12, 31), False, "to\nlinjer"],
    None,  # an empty row between: no object
    ["Zoë Müller", 9990, "Kjøpmannsgata 1 | 7013", 0, 0.5, datetime.date(2024, 2, 29), True,
     "pris 12 € | i alt"],
]
FORMATS = [None, "0000", None, "#,##0.00", "0%", "DD.MM.YYYY", None, None]


def workbook(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Kunder"
    ws.append(HEADINGS)
    for r, row in enumerate(ROWS, start=2):
        if row is None:
            continue
        for c, value in enumerate(row, start=1):
            cell = ws.cell(row=r, column=c, value=value)
            if FORMATS[c - 1]:
                cell.number_format = FORMATS[c - 1]
            if isinstance(value, str) and "\n" in value:
                cell.alignment = Alignment(wrap_text=True)
    other = wb.create_sheet("Andre")
    other.append(["kode", "tekst"])
    other.append(["A1", "fra det andre arket"])
    # Formulas: the spreadsheet program saves what they gave, which is what a reader shows.
    formulas = wb.create_sheet("Formler")
    formulas.append(["sum", "feil", "tekst", "sann"])
    formulas.append(["=2*3.5", "=1/0", '="Ål"&"esund"', "=1=1"])
    wb.save(path)


def soffice(source, target_filter, outdir):
    env = dict(os.environ, LANG="nb_NO.UTF-8", LC_ALL="nb_NO.UTF-8")
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless",
                        "--convert-to", target_filter, "--outdir", outdir, source],
                       check=True, env=env, stdout=subprocess.DEVNULL)


def repeated_ods(path):
    """A sheet as real files have them: a million repeated empty rows, sixteen thousand repeated
    empty columns, a repeated row with text and a merged cell."""
    doc = OpenDocumentSpreadsheet()
    table = Table(name="Ark1")

    def row(values, repeat=None, trailing=None):
        r = TableRow(numberrowsrepeated=repeat) if repeat else TableRow()
        for v in values:
            c = TableCell(valuetype="string")
            c.addElement(P(text=v))
            r.addElement(c)
        if trailing:
            r.addElement(TableCell(numbercolumnsrepeated=trailing))
        table.addElement(r)

    row(["navn", "by"], trailing=16382)
    row([], repeat=1000000, trailing=16384)
    row(["Kari", "Bergen"], trailing=16382)
    row(["Lik", "Rad"], repeat=3)
    merged = TableRow()
    first = TableCell(valuetype="string", numbercolumnsspanned=2)
    first.addElement(P(text="Sammenslått"))
    merged.addElement(first)
    covered = CoveredTableCell()
    covered.addElement(P(text="skjult"))
    merged.addElement(covered)
    table.addElement(merged)
    row([], repeat=1048570)
    doc.spreadsheet.addElement(table)
    doc.save(path)


def bomb_xlsx(path):
    """A workbook that inflates to half a gigabyte: a heading, one short row, then a row whose
    only cell never ends. Made by hand, as no program writes one."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/content-types"/>')
        z.writestr("xl/workbook.xml", '<?xml version="1.0"?><workbook xmlns:r="http://schemas.'
                   'openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet '
                   'name="Ark1" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0"?><Relationships><Relation'
                   'ship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
            sheet.write(b'<?xml version="1.0"?><worksheet><sheetData><row r="1"><c r="A1" '
                        b't="inlineStr"><is><t>navn</t></is></c></row><row r="2"><c r="A2" '
                        b't="inlineStr"><is><t>Kari</t></is></c></row><row r="3"><c r="A3" '
                        b't="inlineStr"><is><t>')
            block = b"a" * (1 << 20)
            for _ in range(512):
                sheet.write(block)
            sheet.write(b"</t></is></c></row></sheetData></worksheet>")


def letter_odt(path):
    """A text document, the letter itself, given where the data should be: a ZIP, but no sheet."""
    doc = OpenDocumentText()
    doc.text.addElement(P(text="Hei [kunder.navn], takk for sist."))
    doc.save(path)


def main():
    os.makedirs(OUT, exist_ok=True)
    repeated_ods(os.path.join(OUT, "gjentatt.ods"))
    letter_odt(os.path.join(OUT, "brev.odt"))
    bomb_xlsx(os.path.join(OUT, "bombe.xlsx"))
    work = tempfile.mkdtemp()
    if "--uten-calc" not in sys.argv:
        calc_files(work)
    python_csv_files()
    shutil.rmtree(work)


def calc_files(work):
    xlsx = os.path.join(OUT, "kunder.xlsx")
    workbook(xlsx)
    # The spreadsheet program's own files: ODS, and XLSX as it writes it.
    soffice(xlsx, "ods", work)
    shutil.copy(os.path.join(work, "kunder.ods"), os.path.join(OUT, "kunder.ods"))
    soffice(os.path.join(OUT, "kunder.ods"), "xlsx:Calc MS Excel 2007 XML", work)
    shutil.copy(os.path.join(work, "kunder.xlsx"), os.path.join(OUT, "kunder-calc.xlsx"))
    # Delimited text as the spreadsheet saves it: separator, quote, character set.
    for name, options in [("kunder-utf8-semikolon.csv", "59,34,76,1"),
                          ("kunder-utf8-komma.csv", "44,34,76,1"),
                          ("kunder-utf16-tab.csv", "9,34,65535,1"),
                          ("kunder-cp1252-strek.csv", "124,34,1,1")]:
        soffice(os.path.join(OUT, "kunder.ods"),
                "csv:Text - txt - csv (StarCalc):" + options, work)
        shutil.copy(os.path.join(work, "kunder.csv"), os.path.join(OUT, name))


def python_csv_files():
    """The same rows as Python's csv module writes them: a byte-order mark and CR LF, and a file
    with CR alone at the ends of its lines (every field quoted, as a line feed in a value is no
    line end there)."""
    with open(os.path.join(OUT, "kunder-utf8-semikolon.csv"), encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f, delimiter=";"))
    with open(os.path.join(OUT, "kunder-utf8bom-crlf.csv"), "w", encoding="utf-8-sig",
              newline="") as f:
        csv.writer(f, delimiter=";", lineterminator="\r\n").writerows(rows)
    with open(os.path.join(OUT, "kunder-cp1252-cr.csv"), "w", encoding="cp1252",
              newline="") as f:
        csv.writer(f, delimiter=",", lineterminator="\r",
                   quoting=csv.QUOTE_ALL).writerows(rows)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the demo's text PDF invoices that the service's document reader understands: labelled
fields, one per line. Run it again after changing the texts below; the PDFs are committed."""

def pdf(pages):
    objects = []
    def add(body):
        objects.append(body)
        return len(objects)
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    pages_id = len(objects) + 1 + 2 * len(pages)
    kids = []
    for lines in pages:
        text = ["BT", "/F1 11 Tf", "14 TL", "56 780 Td"]
        for line in lines:
            escaped = line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
            text.append(f"({escaped}) Tj T*")
        text.append("ET")
        stream = "\n".join(text).encode("latin-1")
        content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        page = add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                   b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (pages_id, content, font))
        kids.append(page)
    add(b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), len(kids)))
    catalog = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_id)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
    return bytes(out)

WATER = [
    "FACTURA FISCALA",
    "Furnizor: Apa Nova Bucuresti SA",
    "CIF: RO12947574",
    "IBAN: RO49 RNCB 0082 0441 6753 0001",
    "Banca: BCR",
    "Client: Asociatia de Proprietari Bloc Demo",
    "Numar factura: ANB 4 160301",
    "Data emiterii: 04.04.2026",
    "Data scadentei: 28.04.2026",
    "Perioada: 03/2026",
    "Apa rece si canalizare, 412,5 mc",
    "Total de plata: 3.512,40 lei",
]
HEAT = [
    "FACTURA FISCALA",
    "Furnizor: Termoenergetica Bucuresti SA",
    "CIF: RO41853450",
    "IBAN: RO05 BRDE 445S V123 4567 4450",
    "Banca: BRD",
    "Numar factura: TEB 4 160310",
    "Data emiterii: 04.04.2026",
    "Scadenta: 28.04.2026",
    "Perioada: 03/2026",
    "Energie termica incalzire, 61,2 Gcal",
    "Total de plata: 8.912,33 lei",
]
HOT_WATER = [
    "FACTURA FISCALA",
    "Furnizor: Termoenergetica Bucuresti SA",
    "CIF: RO41853450",
    "IBAN: RO11 BRDE 445S V999 9999 0000",
    "Banca: BRD",
    "Numar factura: TEB 4 160311",
    "Data emiterii: 04.04.2026",
    "Scadenta: 28.04.2026",
    "Perioada: 03/2026",
    "Apa calda de consum, 96,4 mc",
    "Total de plata: 2.874,10 lei",
]

if __name__ == "__main__":
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "factura-apa-nova.pdf"), "wb") as f:
        f.write(pdf([WATER]))
    with open(os.path.join(here, "facturi-termoenergetica.pdf"), "wb") as f:
        f.write(pdf([HEAT, HOT_WATER]))

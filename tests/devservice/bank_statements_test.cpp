// Reading statements without the service: each format from a small file, the balance check, the
// key that finds the same payment in another file, and the files refused with a reason.
#include <gtest/gtest.h>

#include "domain/bank_statements.h"

namespace dv::domain::statements {
namespace {

// A two-line MT940 statement whose balances agree: opening credit 1000,00 plus 250,50 credited
// minus 100,00 debited gives the closing 1150,50. The first :86: runs onto a second line, which
// the reader must join with a space.
const char* kMt940 =
    ":20:STMT0301\r\n"
    ":25:RO49AAAA1B31007593840000/RON\r\n"
    ":28C:00012/001\r\n"
    ":60F:C260301RON1000,00\r\n"
    ":61:2603050305C250,50NTRFAP12//BREF-1\r\n"
    ":86:Plata intretinere ap. 12 POPESCU ION\r\n"
    " RO66BACX0000001234567890\r\n"
    ":61:2603060306D100,00NTRFNONREF\r\n"
    ":86:Plata factura F-77 APA NOVA\r\n"
    ":62F:C260331RON1150,50\r\n"
    "-\r\n";

// A CAMT.053 statement with a spaced IBAN and an escaped ampersand in the debtor's name. Opening
// 500.00 plus 150.00 credited minus 30.00 debited gives the closing 620.00.
const char* kCamt =
    "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>"
    "<Acct><Id><IBAN>RO49 AAAA 1B31 0075 9384 0000</IBAN></Id></Acct>"
    "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"RON\">500.00</Amt><CdtDbtInd>CRDT</CdtDbtInd></Bal>"
    "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"RON\">620.00</Amt><CdtDbtInd>CRDT</CdtDbtInd></Bal>"
    "<Ntry><Amt Ccy=\"RON\">150.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2026-03-04</Dt></BookgDt>"
    "<ValDt><Dt>2026-03-03</Dt></ValDt><AcctSvcrRef>C-1</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><Dbtr><Nm>Ionescu &amp; Fiii</Nm></Dbtr>"
    "<DbtrAcct><Id><IBAN>RO66BACX0000001234567890</IBAN></Id></DbtrAcct></RltdPties>"
    "<RmtInf><Ustrd>Intretinere ap 7</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>"
    "<Ntry><Amt Ccy=\"RON\">30.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-03-05</Dt></BookgDt>"
    "<ValDt><Dt>2026-03-05</Dt></ValDt><NtryDtls><TxDtls><RltdPties><Cdtr><Nm>Enel</Nm></Cdtr></RltdPties>"
    "<RmtInf><Ustrd>Factura E-1</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>"
    "</Stmt></BkToCstmrStmt></Document>";

TEST(Statements, EachFormatIsReadWithItsBalancesAndLines) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* format;
    const char* iban;
    bool balance_ok;
    size_t lines;
    Line first;
  };
  // Amounts are in bani, so 250,50 becomes 25050 and "1.234,50" becomes 123450. In the CAMT and
  // bank CSV cases the value and booking dates differ, so swapping the two would fail. The bank
  // CSV has bytes ahead of its header and names no account, so its IBAN stays empty. Only the
  // MT940 and CAMT cases expect the balance check to pass.
  const Case cases[] = {
      {"MT940", kMt940, "mt940", "RO49AAAA1B31007593840000", true, 2,
       {"2026-03-05", "2026-03-05", true, 25050, "BREF-1", "", "RO66BACX0000001234567890",
        "Plata intretinere ap. 12 POPESCU ION RO66BACX0000001234567890"}},
      {"CAMT.053", kCamt, "camt053", "RO49AAAA1B31007593840000", true, 2,
       {"2026-03-03", "2026-03-04", true, 15000, "C-1", "Ionescu & Fiii", "RO66BACX0000001234567890", "Intretinere ap 7"}},
      {"generic CSV with a preamble and signed amounts",
       "Cont: RO49AAAA1B31007593840000\nData;Suma;Descriere;Referinta\n05.03.2026;\"1.234,50\";Intretinere ap 3;R1\n"
       "06.03.2026;-20,00;Comision;R2\nTotal;1.214,50;;\n",
       "csv:generic", "RO49AAAA1B31007593840000", false, 2,
       {"2026-03-05", "2026-03-05", true, 123450, "R1", "", "", "Intretinere ap 3"}},
      {"bank CSV with debit and credit columns, comma separated",
       "\xEF\xBB\xBF" "Data tranzactie,Data valuta,Descriere,Referinta tranzactiei,Debit,Credit,Sold contabil\n"
       "2026-03-07,2026-03-06,Plata ap 9,BT-9,,\"300,00\",\"1.300,00\"\n2026-03-08,2026-03-08,Comision,BT-10,\"2,50\",,\"1.297,50\"\n",
       "csv:bt", "", false, 2, {"2026-03-06", "2026-03-07", true, 30000, "BT-9", "", "", "Plata ap 9"}},
  };
  for (const auto& c : cases) {
    auto r = parse(c.bytes);
    // ASSERT ends this case when parsing fails, before the statement is dereferenced, and prints
    // the reader's reason.
    ASSERT_TRUE(r.statement) << c.name << ": " << r.problem;
    const auto& s = *r.statement;
    EXPECT_EQ(s.format, c.format) << c.name;
    EXPECT_EQ(s.iban, c.iban) << c.name;
    EXPECT_EQ(balance_ok(s), c.balance_ok) << c.name;
    ASSERT_EQ(s.lines.size(), c.lines) << c.name;
    const auto& l = s.lines.front();
    EXPECT_EQ(l.value_date, c.first.value_date) << c.name;
    EXPECT_EQ(l.booking_date, c.first.booking_date) << c.name;
    EXPECT_EQ(l.incoming, c.first.incoming) << c.name;
    EXPECT_EQ(l.amount_bani, c.first.amount_bani) << c.name;
    EXPECT_EQ(l.bank_reference, c.first.bank_reference) << c.name;
    EXPECT_EQ(l.counterparty_name, c.first.counterparty_name) << c.name;
    EXPECT_EQ(l.counterparty_iban, c.first.counterparty_iban) << c.name;
    EXPECT_EQ(l.details, c.first.details) << c.name;
    // Each sample's last line is money going out: the MT940 D mark, the CAMT DBIT, the CSV -20,00
    // and the Debit column.
    EXPECT_FALSE(s.lines.back().incoming) << c.name;
  }
}

// PDFs and images are refused by their leading bytes. A CSV with nothing that looks like an amount
// is refused as not a statement, and one with a header but no rows is refused as empty.
TEST(Statements, UnreadableFilesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* starts;
  };
  const Case cases[] = {
      {"PDF", "%PDF-1.7\n...", "Extrasele în PDF sau ca imagine"},
      {"PNG", "\x89PNG\r\n\x1a\n....", "Extrasele în PDF sau ca imagine"},
      {"CSV without amounts", "Nume;Adresa\nIon;Str. 1\n", "Fișierul nu pare un extras de cont"},
      {"CSV header only", "Data;Suma\n", "Extrasul nu are nicio tranzacție"},
  };
  for (const auto& c : cases) {
    auto r = parse(c.bytes);
    EXPECT_FALSE(r.statement) << c.name;
    // rfind from position 0 can only match at the start, so the reason must begin with the
    // expected text while its tail may vary.
    EXPECT_EQ(r.problem.rfind(c.starts, 0), 0u) << c.name << ": " << r.problem;
  }
}

TEST(Statements, TheSamePaymentHasTheSameKeyInAnyFile) {
  const auto mt = parse(kMt940).statement->lines;
  // A line with a bank reference is keyed by that reference alone, so the same payment matches
  // across files whatever else differs.
  EXPECT_EQ(line_key(mt[0]), "ref:BREF-1");
  // Without a reference: the value date, direction, amount, counterparty and details.
  Line a = mt[1];
  Line b = a;
  EXPECT_EQ(line_key(a), line_key(b));
  // A difference of a single ban is enough to give a different key.
  b.amount_bani += 1;
  EXPECT_NE(line_key(a), line_key(b));
  // Pins the hash helper to a fixed digest for "abc".
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace dv::domain::statements

#include "forms/form_fill.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "calc/number_text.h"
#include "entry/data_entry.h"
#include "entry/entry_menu.h"
#include "forms/form_fixture.h"
#include "forms/form_merge.h"
#include "forms/form_output.h"
#include "forms/form_read.h"
#include "support/file_faults.h"
#include "support/pad.h"
#include "ui/keys.h"

namespace vora {
namespace {

using testing::FormRecord;
using testing::Pad;

const std::string Form =
    "FORM:HEAD.FRM\r\n"
    "Dear <Name>              |\r\n"  // 14 blanks: room for all 20 characters
    "Short <name>|\r\n"
    "Trim [!NAME]|\r\n"
    "FIELD: TOTAL = [PRICE]*[QTY]\r\n"
    "Total [TOTAL]|\r\n"
    "FIELD: DUE = $DATE:[$DATE]+30\r\n"
    "FIELD: LATE = [$DATE]-[START]\r\n"
    "Due [!DUE] cut [DUE] today [$DATE] late [!LATE]\r\n"
    "City {City}    |\r\n"
    "FORM:MISSING.FRM\r\n"
    "\x0C\r\n";

struct FormFillTest : testing::FormTest {
    void WriteForms(const std::string& form = Form, const std::string& head = "ACME LTD\r\nFORM:SUB.FRM") {
        testing::WriteBytes("FORM.FRM", form);
        testing::WriteBytes("HEAD.FRM", head);
        testing::WriteBytes("SUB.FRM", "Sub office");
    }
    // FORM.FRM read and filled with record n.
    std::string Filled(int n) {
        FormText text;
        EXPECT_TRUE(ReadForm(*P, "FORM.FRM", text));
        SplitRecord(*P, GetRecord(*P, n));
        FormMerger merger(*P, text);
        std::string out;
        merger.Fill(out);
        return out;
    }
    std::string FormPath() const { return (Dir / "FORM.FRM").string(); }
};

// The record behind this is Ann Smith, Rome, 2.50, 3. TOTAL is 2.50 * 3 = 7.5, put in with a blank
// before it and filled up to the seven columns of [TOTAL]. LATE runs from 10 January to 14 March,
// 21 + 28 + 14 = 63 days, a plain number that is the same in each date format. The cut argument is
// the due date cut to the five columns of [DUE].
std::string Golden(const std::string& due, const std::string& cut, const std::string& today) {
    return "ACME LTD\r\nSub office\r\n"
           "Dear " + Pad("Ann Smith", 20) + "|\r\n"
           "Short Ann Smith|\r\n"
           "Trim Ann Smith|\r\n"
           "Total  7.5   |\r\n"
           "Due " + due + " cut " + cut + " today " + today + " late 63\r\n"
           "City " + Pad("Rome", 10) + "|\r\n"
           "MISSING.FRM not found\r\n"
           "\x0C\r\n";
}

TEST_F(FormFillTest, GoldenFormInTwoDateFormats) {
    const struct {
        const char* Form;
        const char* Start;
        std::string Filled;
    } cases[] = {
        {"MM/DD/YYYY", "01/10/1991", Golden("04/13/1991", "04/13", "03/14/1991")},
        {"DD-MM-YYYY", "10-01-1991", Golden("13-04-1991", "13-04", "14-03-1991")},
    };
    for (const auto& c : cases) {
        WriteForms();
        OpenForms(FormRecord("Ann Smith", "Rome", "2.50", "3", c.Start), "");
        P->Settings.DateForm = c.Form;
        EXPECT_EQ(Filled(1), c.Filled) << c.Form;
    }
}

TEST_F(FormFillTest, HandWrittenFormsFillTheSame) {
    const std::string golden = Golden("04/13/1991", "04/13", "03/14/1991");
    auto lfOnly = [](std::string s) {
        std::string out;
        for (char c : s)
            if (c != '\r') out += c;
        return out;
    };
    const struct {
        const char* What;
        std::string Form, Head;
        std::string Filled;
    } cases[] = {
        {"LF-only lines", lfOnly(Form), lfOnly("ACME LTD\r\nFORM:SUB.FRM"), golden},
        // Nothing is added: the filled form ends where the form did.
        {"no last line end", Form.substr(0, Form.size() - 2), "ACME LTD\r\nFORM:SUB.FRM",
         golden.substr(0, golden.size() - 2)},
        {"UTF-8", Form, "ACME LT\xC3\x89\r\nFORM:SUB.FRM", "ACME LT\x90" + golden.substr(8)},
    };
    for (const auto& c : cases) {
        WriteForms(c.Form, c.Head);
        OpenForms(FormRecord("Ann Smith", "Rome", "2.50", "3", "01/10/1991"), "");
        EXPECT_EQ(Filled(1), c.Filled) << c.What;
    }
}

TEST_F(FormFillTest, ValuesArePutInAsTheyStand) {
    WriteForms("[!NAME]|[CITY]|\r\n");
    OpenForms(FormRecord("$DATE:[$DATE] [CITY]", "[NAME]", "", "", ""), "");
    EXPECT_EQ(Filled(1), "$DATE:[$DATE] [CITY]|[NAME]|\r\n");
    // Without enough blanks a long value is trimmed; its own blanks stay inside.
    WriteForms("<Name>x\r\n");
    OpenForms(FormRecord("  two  words", "", "", "", ""), "");
    EXPECT_EQ(Filled(1), "two  wordsx\r\n");
    // Stored NULs are printed as blanks, in the whole value and the trimmed one.
    WriteForms("[NAME]" + std::string(14, ' ') + "|[!CITY]|\r\n");
    OpenForms(FormRecord(std::string("A\0B\0", 4), std::string("\0X\0Y", 4), "", "", ""), "");
    EXPECT_EQ(Filled(1), Pad("A B", 20) + "|X Y|\r\n");
}

TEST_F(FormFillTest, VariablesUseEarlierOnesAndDates) {
    // With QTY 3, A is 3*2 = 6 and B is 6+1 = 7. WHEN crosses the year end, and AFTER adds a day
    // to it, so a date result must be readable as a date again. PAID shows the dollar sign and the
    // comma dropped when a price is read as a number.
    WriteForms(
        "FIELD: A = [QTY]*2\r\nFIELD: B = [A]+1\r\nFIELD: C = [D]+1\r\nFIELD: D = 5\r\n"
        "FIELD: WHEN = $DATE:[START]+1\r\nFIELD: AFTER = $DATE:[WHEN]+1\r\nFIELD: PAID = [PRICE]\r\n"
        "[!A] [!B] [!C] [!WHEN] [!AFTER] [!PAID]\r\n");
    OpenForms(FormRecord("", "", "$1,234.5", "3", "12/31/1990"), "");
    // C refers to a later variable: [D] is not replaced and reads as 0.
    EXPECT_EQ(Filled(1), "6 7 1 01/01/1991 01/02/1991 1234.5\r\n");
}

// A form filled with a stored record as it stands is the form filled with
// the record split into the field values, its NULs made blanks: generated forms (placeholders of
// every kind, names that name nothing, unclosed ones, blanks after them, a
// few with variables) and records (blanks and NULs at the ends, values that
// look like placeholders, short records).
TEST_F(FormFillTest, FillingFromTheRecordIsFillingFromTheFieldValues) {
    OpenForms(FormRecord("Ann", "Rome", "1", "2", "01/10/1991"), "");
    std::mt19937 gen(9);
    const std::vector<std::string> placeholders = {"<Name>",  "[!NAME]", "{City}",  "[CITY]",  "[!city]",
                                                   "[PRICE]", "[QTY]",   "[START]", "[$DATE]", "[NOPE]",
                                                   "[!QTY]",  "[Name",   "]"};
    const std::vector<std::string> values = {
        "",      "Ann", "  two  words",         std::string("A\0B\0", 4), "[CITY]", "$DATE:[$DATE]",
        "12.50", "x",   "                    z"};
    for (int n = 0; n < 400; ++n) {
        std::string text;
        for (int k = static_cast<int>(gen() % 12); k > 0; --k) {
            text += placeholders[gen() % placeholders.size()] + std::string(gen() % 3 == 0 ? gen() % 25 : 0, ' ');
            text += gen() % 4 == 0 ? "\r\n" : gen() % 2 ? "|" : "";
        }
        if (n % 10 == 0) text = "FIELD: TWICE = [QTY]*2\r\n" + text + "[TWICE] [!TWICE]\r\n";
        FormText form;
        form.Text = text;
        CollectFormVariables(form.Text, form.Variables);
        RewritePlaceholders(form.Text);
        for (int m = 0; m < 5; ++m) {
            auto value = [&] {
                if (gen() % 3 != 0) return values[gen() % values.size()];
                std::string v(gen() % 22, ' ');
                for (char& c : v) c = "ab \0"[gen() % 4];
                return v;
            };
            std::string record = FormRecord(value(), value(), value(), value(), value());
            if (m == 4) record.resize(gen() % record.size());
            // Split with its NULs as blanks, as they are printed.
            std::string blanks = record;
            std::replace(blanks.begin(), blanks.end(), '\0', ' ');
            FormText split = form;
            SplitRecord(*P, blanks);
            FormMerger fromValues(*P, split);
            std::string want;
            fromValues.Fill(want);
            SplitRecord(*P, FormRecord("kept", "", "", "", ""));
            FormText stored = form;
            FormMerger fromRecord(*P, stored);
            fromRecord.UseRecord(record);
            std::string got;
            fromRecord.Fill(got);
            ASSERT_EQ(got, want) << n << " " << m << " " << text;
            if (form.Variables.empty() && m != 4) {
                EXPECT_EQ(TrimBlanks(P->Fields.At(1).Value), "kept");  // the field values left as they were
            }
        }
    }
}

TEST_F(FormFillTest, DiskFileWholeReportInReportOrder) {
    WriteForms("<Name> in {city}\r\n");
    const std::string records = FormRecord("Ann", "Rome", "", "", "") + FormRecord("Bob", "Oslo", "", "", "") +
                                FormRecord("Cy", "Pisa", "", "", "");
    OpenForms(records, "D{C-Right}X.TXT{Enter}");
    P->Forms.ChosenForm = FormPath();
    Run([&] { FormFillRecords(*P, {3, 1, 2}); });
    const std::string three = "Cy in Pisa\r\n";  // one blank after <Name>: the value trimmed
    EXPECT_EQ(Out(), three + "Ann in Rome\r\nBob in Oslo\r\n");
    EXPECT_EQ(P->Fields.At(1).Value, Pad("", 20));  // the values on screen given back
    EXPECT_TRUE(P->Forms.ChosenForm.empty());
    EXPECT_EQ(P->Screen.Depth, 0);

    // Appending: the forms go where the end bytes stood.
    testing::WriteBytes("OUT/X.TXT", "OLD\r\n\x1A\x1A\x1A");
    OpenForms(records, "D{C-Right}X.TXT{Enter}{Enter}");
    P->Forms.ChosenForm = FormPath();
    Run([&] { FormFillRecords(*P, {3}); });
    EXPECT_EQ(Out(), "OLD\r\n" + three);
    // Overwriting: only the new forms, and nothing left beside.
    OpenForms(records, "D{C-Right}X.TXT{Enter}o{Enter}");
    P->Forms.ChosenForm = FormPath();
    Run([&] { FormFillRecords(*P, {3}); });
    EXPECT_EQ(Out(), three);
    EXPECT_FALSE(std::filesystem::exists("OUT/X.TXT.vora-new"));
    // A form without a last line end is written as it is, each copy after the other.
    WriteForms("<Name> in {city}");
    OpenForms(records, "D{C-Right}X.TXT{Enter}o{Enter}");
    P->Forms.ChosenForm = FormPath();
    Run([&] { FormFillRecords(*P, {3, 1}); });
    EXPECT_EQ(Out(), "Cy in PisaAnn in Rome");
    WriteForms("<Name> in {city}\r\n");
    OpenForms(records, "D{C-Right}X.TXT{Enter}o{Enter}");
    P->Forms.ChosenForm = FormPath();
    Run([&] { FormFillRecords(*P, {3}); });
    // Escaping the question, or giving no name, writes nothing.
    for (const char* keys : {"D{C-Right}X.TXT{Enter}{Esc}", "D{C-Y}{Enter}", "{Esc}", "E"}) {
        OpenForms(records, keys);
        P->Forms.ChosenForm = FormPath();
        Run([&] { FormFillRecords(*P, {1, 2}); });
        EXPECT_EQ(Out(), three) << keys;
    }
}

TEST_F(FormFillTest, DiskErrorStopsAndKeepsTheOldFile) {
    WriteForms("<Name>\r\n");
    const std::string records = FormRecord("Ann", "", "", "", "") + FormRecord("Bob", "", "", "", "");
    const struct {
        const char* Keys;
        const char* Before;
        std::string After;
    } cases[] = {
        {"D{C-Right}X.TXT{Enter}{Enter}{Enter}", "OLD\r\n", "OLD\r\n"},  // append: the write failed
        {"D{C-Right}X.TXT{Enter}o{Enter}{Enter}", "OLD\r\n", "OLD\r\n"},  // overwrite: the old file whole
    };
    std::filesystem::create_directories("OUT");
    for (const auto& c : cases) {
        testing::WriteBytes("OUT/X.TXT", c.Before);
        OpenForms(records, c.Keys);
        P->Forms.ChosenForm = FormPath();
        Run([&] {
            platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, true);
            FormFillRecords(*P, {1, 2});
        });
        platform::ClearFaults();
        // One message, one key: the fill stopped.
        EXPECT_EQ(WaitsShowing("Disk Error"), 1) << c.Keys;
        EXPECT_EQ(Out(), c.After) << c.Keys;
        EXPECT_FALSE(std::filesystem::exists("OUT/X.TXT.vora-new")) << c.Keys;
    }
}

struct FormPrintTest : FormFillTest {
    void SetUp() override {
        FormFillTest::SetUp();
        setenv("VORA_LPT2", (Dir / "printed.bin").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VORA_LPT2");
        FormFillTest::TearDown();
    }
    std::string Printed() const { return testing::ReadBytes((Dir / "printed.bin").string()); }
    const std::string Records = FormRecord("Ann", "", "", "", "") + FormRecord("Bob", "", "", "", "") +
                                FormRecord("Cy", "", "", "", "");
    void Print(const std::string& keys, const std::string& printer = "LPT2:", const std::string& setup = "27/15/") {
        OpenForms(Records, keys);
        P->Forms.ChosenForm = FormPath();
        P->Settings.Printer = printer;
        P->Settings.PrinterSetup = setup;
        Run([&] { FormFillRecords(*P, {1, 2, 3}); });
    }
};

TEST_F(FormPrintTest, OneJobWithLinesEndedCrLf) {
    // A LF alone in a value's place, a CR without LF and a rest without line end.
    WriteForms("[!NAME]\rtwo\r\n\x0Cthree");
    Print("P");
    const std::string one = "\r\ntwo\r\n\x0Cthree\r\n";
    EXPECT_EQ(Printed(), "\x1B\x0F\r" "Ann" + one + "Bob" + one + "Cy" + one);
}

TEST_F(FormPrintTest, EscStopsAfterTheCurrentRecord) {
    WriteForms("[!NAME]\r\n");
    Print("P{Ahead}{Esc}");
    EXPECT_EQ(Printed(), "\x1B\x0F\rAnn\r\n");
    // Another key typed goes by; the fill goes on.
    std::filesystem::remove(Dir / "printed.bin");
    Print("P{Ahead}x");
    EXPECT_EQ(Printed(), "\x1B\x0F\rAnn\r\nBob\r\nCy\r\n");
}

TEST_F(FormPrintTest, AFailingPrinterShowsPrinterErrorAndStops) {
    WriteForms("[!NAME]\r\n");
    setenv("VORA_LPT1", (Dir / "no/such/dir/out").c_str(), 1);
    const struct {
        const char* What;
        const char* Printer;
        const char* Setup;
        const char* Lpt3;  // VORA_LPT3, or none
        const char* Says;  // beside the message: why
    } cases[] = {
        {"cannot be opened", "LPT1:", "", nullptr, "goes to VORA_LPT1="},
        {"not mapped", "LPT3:", "", nullptr, "LPT3: not mapped (set VORA_LPT3)"},
        {"codes that are not numbers", "LPT2:", "27/X/", nullptr, "PRINTERSETUP=27/X/ is not a code string"},
        {"the print program fails", "LPT3:", "", "|false", "LPT3: the print program failed (exit status 1)"},
    };
    for (const auto& c : cases) {
        if (c.Lpt3) setenv("VORA_LPT3", c.Lpt3, 1);
        else unsetenv("VORA_LPT3");
        Print("P{Enter}", c.Printer, c.Setup);
        // One message, one key: nothing more was tried.
        EXPECT_EQ(WaitsShowing("Printer Error"), 1) << c.What;
        EXPECT_EQ(WaitsShowing(c.Says), 1) << c.What << "\n" << (Waits.empty() ? "" : Waits.back());
        EXPECT_EQ(P->Screen.Depth, 0) << c.What;
    }
    unsetenv("VORA_LPT1");
    unsetenv("VORA_LPT3");

    // ENDPRINT is never sent: a mistake in it prints all the same.
    std::filesystem::remove(Dir / "printed.bin");
    P->Settings.EndPrint = "12/X/";
    OpenForms(Records, "P");
    P->Forms.ChosenForm = FormPath();
    P->Settings.Printer = "LPT2:";
    P->Settings.EndPrint = "12/X/";
    Run([&] { FormFillRecords(*P, {1}); });
    EXPECT_EQ(Printed(), "\rAnn\r\n");
}

TEST_F(FormFillTest, ViewShowsTwentyRowsThenTheMenuAgain) {
    std::string form;
    for (int i = 1; i <= 25; ++i) {
        form += "Line " + std::to_string(i) + "\r\n";
        if (i == 5) form += "\x0C\r\n";
    }
    WriteForms(form + "[!NAME]" + std::string(90, 'w') + "\r\n");
    OpenForms(FormRecord("Ann", "", "", "", ""), "{F9}{Enter}V");
    OnRecord(1);
    // Waiting at the menu shown again; Esc there, then the file closed.
    RunEntryWaiting("{Esc}{Esc}{Enter}", [&] {
        EXPECT_EQ(TextAt(*P, 5, 1, 10), "Line 5    ");
        // The page break, then the blank line its line end makes, as on paper.
        EXPECT_EQ(TextAt(*P, 6, 1, 40), std::string(40, '\xF7'));
        EXPECT_EQ(TextAt(*P, 7, 1, 10), "          ");
        EXPECT_EQ(TextAt(*P, 8, 1, 10), "Line 6    ");
        EXPECT_EQ(TextAt(*P, 20, 1, 10), "Line 18   ");
        EXPECT_EQ(TextAt(*P, 21, 1, 80), std::string(80, ' '));
        EXPECT_EQ(TextAt(*P, 3, 47, 9), "Write to:");
        EXPECT_EQ(TextAt(*P, 4, 47, 7), "Printer");
    });

    // From the view to a disk file: that record is written, the record screen comes back.
    OpenForms(FormRecord("Ann", "", "", "", ""), "{F9}{Enter}V{Down}{Enter}{C-Right}X.TXT{Enter}");
    OnRecord(1);
    RunEntryWaiting("{Esc}{Enter}", [&] {
        EXPECT_EQ(Out().substr(0, 8), "Line 1\r\n");
        EXPECT_EQ(TextAt(*P, 3, 14, 20), Pad("Ann", 20));
        EXPECT_TRUE(P->Forms.ChosenForm.empty());
    });
}

TEST_F(FormFillTest, F9FillsTheValuesOnScreen) {
    WriteForms("[!NAME]\r\n");
    OpenForms(FormRecord("Ann", "", "", "", ""), "Bo{F9}{Enter}D{C-Right}X.TXT{Enter}");
    OnRecord(1);
    // Typed over, not yet saved: leaving, it is not saved either.
    RunEntryWaiting("{Esc}n{Enter}{Enter}", [&] {
        EXPECT_EQ(Out(), "Bon\r\n");
        EXPECT_EQ(TextAt(*P, 3, 14, 3), "Bon");
        EXPECT_EQ(TextAt(*P, 25, 1, 12), " F10 - Menu ");
        EXPECT_FALSE(P->Records.RecordClean);
    });
    // Esc at the menu, or nothing picked: back to the record, nothing written.
    for (const char* keys : {"{F9}{Enter}{Esc}", "{F9}{Enter}E", "{F9}{Esc}"}) {
        std::filesystem::remove("OUT/X.TXT");
        OpenForms(FormRecord("Ann", "", "", "", ""), keys);
        OnRecord(1);
        RunEntryWaiting("{Esc}{Enter}", [&] {
            EXPECT_FALSE(std::filesystem::exists("OUT/X.TXT")) << keys;
            EXPECT_EQ(TextAt(*P, 3, 14, 3), "Ann") << keys;
            EXPECT_EQ(P->Screen.Depth, 0) << keys;
        });
    }
}

TEST_F(FormFillTest, MenuFormfillPicksTheFormForF9) {
    std::filesystem::create_directories("MORE");
    testing::WriteBytes("MORE/L.FRM", "x");
    OpenForms(FormRecord("Ann", "", "", "", ""), "f{Down}{Enter}{Enter}");
    int code = 0;
    Run([&] { code = DataEntryMenu(*P); });
    EXPECT_EQ(code, key::F9);
    EXPECT_EQ(P->Forms.ChosenForm, (Dir / "MORE/L.FRM").string());
    EXPECT_EQ(P->Settings.FormsDir, (Dir / "MORE").string() + "/");  // the picked file's directory
    // Nothing picked: back to the bar.
    OpenForms(FormRecord("Ann", "", "", "", ""), "f{Esc}{Esc}");
    Run([&] { code = DataEntryMenu(*P); });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(P->Forms.ChosenForm.empty());
}

TEST_F(FormFillTest, OutputMenuAnswers) {
    const struct {
        const char* Keys;
        int Answer;
    } cases[] = {{"{Enter}", FormPrinter}, {"d", FormDiskFile}, {"{Down}{Down}{Enter}", FormView},
                 {"e", FormExit},          {"{Esc}", FormEsc},   {"s{Esc}v", FormView}};
    for (const auto& c : cases) {
        OpenForms("", c.Keys);
        int answer = -1;
        Run([&] { answer = FormOutputMenu(*P); });
        EXPECT_EQ(answer, c.Answer) << c.Keys;
        EXPECT_EQ(P->Screen.Depth, 0) << c.Keys;
    }
    // "Setprint" is the Setprinter dialog, over the menu.
    OpenForms("", "s{Down}{Down}{Enter}{Esc}{Esc}");
    int answer = -1;
    Run([&] { answer = FormOutputMenu(*P); });
    EXPECT_EQ(answer, FormEsc);
    EXPECT_EQ(P->Settings.PrinterSetup, "27/15/");
    ASSERT_EQ(Waits.size(), 6u);
    EXPECT_NE(Waits[4].find("Write to:"), std::string::npos);  // under the dialog, waiting for its Esc
}

TEST_F(FormFillTest, FormsWrittenToDiskAreUtf8WithCharsetUtf8) {
    WriteForms("<Name> in {city}\r\n");
    const std::string records = FormRecord("J\x81rg", "K\x99ln", "", "", "");
    for (const char* charset : {"", "UTF-8"}) {
        std::filesystem::remove("OUT/X.TXT");
        OpenForms(records, "D{C-Right}X.TXT{Enter}");
        P->Settings.Charset = charset;
        P->Forms.ChosenForm = FormPath();
        Run([&] { FormFillRecords(*P, {1}); });
        EXPECT_EQ(Out(), std::string(charset).empty() ? "J\x81rg in K\x99ln\r\n" : "J\xC3\xBCrg in K\xC3\x96ln\r\n");
    }
}

}  // namespace
}  // namespace vora

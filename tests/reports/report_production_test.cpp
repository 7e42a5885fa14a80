/*
 * Makes reports from small datafiles on a headless console and checks the window, the kept report,
 * and the files and printer output. OpenClients writes the datafile and starts the program with a
 * key script; Query, Sort and direct settings prepare the report; Keys then runs the command. A
 * script may end while a window waits, which leaves that window on screen for the checks. The
 * clock is fixed, so dated output can be compared with golden files. Environment variables,
 * injected faults and file watchers outlast a command, so the tests that set them also take them
 * away.
 */
#include "reports/report_production.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "datafile/datafile_fixture.h"
#include "entry/data_entry.h"
#include "platform/headless_console.h"
#include "record_view/record_screen.h"
#include "reports/report_lines.h"
#include "reports/report_output.h"
#include "search/query.h"
#include "support/at_wait.h"
#include "support/file_faults.h"
#include "ui/keys.h"

namespace vora {
namespace {

using testing::FieldSpec;
using testing::ReadBytes;
using testing::WriteBytes;

// A report line is each column's slice of the record, padded with blanks
// to the column's width and followed by the separator: generated columns
// (in any order, overlapping, past the record's end) and separators,
// against that reading piece by piece, appended after what the line holds.
TEST(ReportLineTest, GeneratedColumnsReadAsPieceByPiece) {
    // The fixed seed makes every run try the same 500 reports, so a failure with number n can be
    // repeated.
    std::mt19937 gen(32);
    for (int n = 0; n < 500; ++n) {
        std::string record(gen() % 60, ' ');
        for (char& c : record) c = static_cast<char>('A' + gen() % 26);
        ProducedReport r;
        r.Separator = std::string(gen() % 4, '|');
        // Starts go up to 69 while a record has at most 59 characters, so some columns begin past
        // its end and must come out blank.
        for (int k = static_cast<int>(gen() % 8); k > 0; --k)
            r.Columns.push_back({1, static_cast<int>(gen() % 70), static_cast<int>(gen() % 20)});
        std::string want = "kept";
        for (const ReportColumn& c : r.Columns) {
            const size_t at = static_cast<size_t>(c.Start), width = static_cast<size_t>(c.Width);
            // The test on the size is needed because substr throws when the start lies beyond the
            // end of the string.
            std::string piece = at < record.size() ? record.substr(at, width) : "";
            piece.resize(width, ' ');
            // The separator follows the last column too, so a line is longer than its columns
            // joined by separators.
            want += piece + r.Separator;
        }
        std::string line = "kept";
        AppendReportLine(line, r, record);
        ASSERT_EQ(line, want) << n;
        // The four characters cut off are "kept": ReportLine returns the same line without
        // anything before it.
        EXPECT_EQ(ReportLine(r, record), want.substr(4)) << n;
    }
    // A new report, to have the default separator: three blanks for the column and one for the
    // separator make the four expected.
    ProducedReport r;
    r.Columns = {{1, 0, 3}};
    EXPECT_EQ(ReportLine(r, std::string_view{}), "    ");  // no record at all: blanks
}

// NAME: and AMOUNT: are default columns; AMOUNT: is totalled.
const std::vector<FieldSpec> Clients = {
    {"@NAME:", 20, 3, 5, ""}, {"CITY:", 10, 4, 5, ""}, {"@#AMOUNT:", 8, 5, 5, ""}};

struct ClientRow {
    std::string Name, City, Amount;
};
const std::vector<ClientRow> Ten = {
    {"SMITH", "BOSTON", "150.25"}, {"JONES", "PARIS", "$1,200"}, {"BROWN", "ROME", "99.5"},
    {"TAYLOR", "OSLO", "-20"},     {"WILSON", "BOSTON", "0"},    {"DAVIES", "PARIS", "abc"},
    {"EVANS", "ROME", "310"},      {"THOMAS", "OSLO", "7.125"},  {"ROBERTS", "BOSTON", "45"},
    {"WALKER", "LIMA", "1000"},
};

// Cuts as well as pads: a value longer than the width loses its end, so a record keeps its length.
std::string Pad(std::string s, int w) {
    s.resize(static_cast<size_t>(w), ' ');
    return s;
}

// Records follow each other with nothing between them, 20 + 10 + 8 = 38 bytes each. The widths
// must agree with those in Clients, or fields would be read from the wrong place.
std::string ClientRecords(const std::vector<ClientRow>& rows) {
    std::string s;
    for (const ClientRow& r : rows) s += Pad(r.Name, 20) + Pad(r.City, 10) + Pad(r.Amount, 8);
    return s;
}

// Records of one field NAME: (8 wide) holding `names`.
std::string NameRecords(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += Pad(n, 8);
    return s;
}

struct ReportTest : testing::DatafileTest {
    // The datafile CLIENTS, opened on a clock standing at 5 January 1991.
    void OpenClients(const std::string& records, const std::string& script,
                     const std::vector<FieldSpec>& fields = Clients) {
        WriteBytes("CLIENTS.SCR", testing::ScreenFileText(fields));
        WriteBytes("CLIENTS.QBX", records);
        // The files are written before this and loaded after it. If the start fails there is no
        // program to set up, so the function returns before using P.
        if (!StartProgram(script, "1991-01-05T10:00:00")) return;
        InitWindowing(*P);
        P->Settings.DatafileName = "CLIENTS";
        P->Settings.SaveDir.clear();
        LoadScreenFile(*P);
        OpenRecordFile(*P);
        P->Entry.CurrentField = 1;
    }
    // The parameters are sized before one is stored, and the clauses built afterwards, since the
    // report selects by the clauses.
    void Query(int field, const std::string& param) {
        SizeQuery(*P);
        P->Search.QueryParams[static_cast<size_t>(field)] = param;
        BuildClauseList(*P);
    }
    // Sets both settings, as if the status line had already been drawn on the sort field.
    void Sort(int field, bool ascending) {
        P->Report.ChosenSort = {field, ascending};
        P->Report.ActiveSort = {field, ascending};
    }
    // Runs a command until it returns or its keys run out.
    template <typename F>
    Next Keys(F command) {
        // When the script runs out the console throws, which ends the command at the key it was
        // waiting for and leaves the screen as it stood. Stay is returned then too, so tests that
        // expect Stay also check the record or the screen.
        try {
            return command(*P);
        } catch (const platform::ScriptEnded&) {
            return Next::Stay;
        }
    }
    std::string Row(int row) const { return TextAt(*P, row, 1, 80); }
    bool Shows(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (Row(r).find(text) != std::string::npos) return true;
        return false;
    }
    const ProducedReport& Last() const { return P->Report.Last; }
    // The first characters of rows 4 to 19.
    std::vector<std::string> Lines(size_t width) const {
        // Blank rows are skipped, so the result has as many entries as the window shows report
        // lines, each with its trailing blanks kept.
        std::vector<std::string> lines;
        for (int r = 4; r <= 19; ++r) {
            std::string text = TextAt(*P, r, 1, static_cast<int>(width));
            if (text.find_first_not_of(' ') != std::string::npos) lines.push_back(text);
        }
        return lines;
    }
};

std::string Golden(const std::string& name) { return std::string(VORA_SOURCE_DIR) + "/tests/reports/golden/" + name; }

// Compares `bytes` with the golden file; VORA_UPDATE_GOLDEN=1 writes it instead.
void ExpectGolden(const std::string& name, const std::string& bytes) {
    // In update mode nothing is compared: the test passes on whatever was produced, so the new
    // golden files need to be read before they are kept.
    if (std::getenv("VORA_UPDATE_GOLDEN")) {
        WriteBytes(Golden(name), bytes);
        return;
    }
    // ASSERT returns from this helper only, not from the calling test, and it needs a function
    // that returns void.
    ASSERT_TRUE(std::filesystem::exists(Golden(name))) << name;
    EXPECT_EQ(bytes, ReadBytes(Golden(name))) << name;
}

TEST_F(ReportTest, WindowShowsHeadingsLinesSummaryAndTotals) {
    OpenClients(ClientRecords(Ten), "");
    // Either city matches, which selects records 1, 2, 5, 6 and 9; sorted by name they become 6,
    // 2, 9, 1, 5.
    Query(2, "BOSTON;PARIS");
    Sort(1, true);
    P->Fields.TotalList = {3, 2};
    Keys(CreateReportCommand);
    EXPECT_EQ(Row(1), Pad("CITY:= BOSTON;PARIS ", 80));
    EXPECT_EQ(Row(2), Pad("NAME:                AMOUNT: ", 80));
    EXPECT_EQ(Row(3), std::string(80, ' '));
    EXPECT_EQ(Lines(29), (std::vector<std::string>{"DAVIES               abc     ", "JONES                $1,200  ",
                                                   "ROBERTS              45      ", "SMITH                150.25  ",
                                                   "WILSON               0       "}));
    EXPECT_EQ(CellAt(*P, 4, 1).Attr, P->Settings.HighlightAttr);  // the selected line
    EXPECT_EQ(CellAt(*P, 5, 1).Attr, P->Settings.TextAttr);
    EXPECT_EQ(CellAt(*P, 2, 1).Attr, P->Settings.HighlightAttr);
    EXPECT_EQ(Row(20), Pad(" 5 / 10 Records. ( 50 %)", 80));
    // Field order: CITY: before AMOUNT:; a text field totals 0.
    EXPECT_EQ(Row(21), Pad("Fld: CITY:  AMOUNT:   ", 80));
    // 150.25 + 1200 + 45 = 1395.25, as "abc" and "0" add nothing. The average still divides by all
    // five records: 1395.25 / 5 = 279.05.
    EXPECT_EQ(Row(22), Pad("Tot:     0   1395.25  ", 80));
    EXPECT_EQ(Row(23), Pad("Avg:     0    279.05  ", 80));
    EXPECT_EQ(Row(24), std::string(80, ' '));
    EXPECT_EQ(Row(25), Pad(" F10 - Menu   ESC - Quit", 80));
    EXPECT_EQ(ReportRecords(*P), (std::vector<int>{6, 2, 9, 1, 5}));
    EXPECT_FALSE(P->Report.LayoutChanged);
}

TEST_F(ReportTest, SummaryLineCountsAgainstTheWholeDatafile) {
    // The percentage is shown to four significant digits, without a zero before the point: 1 of
    // 32767 is .003052, where two fixed decimals would show nothing.
    const struct {
        int Matching, Records;
        const char* Summary;
    } cases[] = {
        {12, 150, " 12 / 150 Records. ( 8 %)"},
        {1, 3, " 1 / 3 Records. ( 33.33 %)"},
        {2, 3, " 2 / 3 Records. ( 66.67 %)"},
        {1, 32767, " 1 / 32767 Records. ( .003052 %)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (int i = 0; i < c.Records; ++i) names.push_back(i < c.Matching ? "PASS" : "FAIL");
        OpenClients(NameRecords(names), "", {{"NAME:", 8, 3, 5, ""}});
        Query(1, "PASS");
        Keys(CreateReportCommand);
        // Compared over the expected length only, both in the kept report and on the screen.
        EXPECT_EQ(Last().Summary.substr(0, std::string(c.Summary).size()), c.Summary);
        EXPECT_EQ(Row(20).substr(0, std::string(c.Summary).size()), c.Summary);
    }
}

TEST_F(ReportTest, TotalsThatCannotBeWrittenShowError) {
    // A value beyond the range of a double: its column says so, the others are built.
    std::vector<ClientRow> rows = Ten;
    // Put in CITY:, a text field that is totalled here, so that the overflow stays in its own
    // column: AMOUNT: still gets 2791.875 / 10 = 279.19.
    rows[0].City = "1E999";
    OpenClients(ClientRecords(rows), "");
    P->Fields.TotalList = {2, 3};
    Keys(CreateReportCommand);
    EXPECT_EQ(Row(21), Pad("Fld: CITY:  AMOUNT:   ", 80));
    EXPECT_EQ(Row(22), Pad("Tot: Error   2791.88  ", 80));
    EXPECT_EQ(Row(23), Pad("Avg: Error    279.19  ", 80));
}

TEST_F(ReportTest, NoMatchingRecordReturnsToTheRecord) {
    OpenClients(ClientRecords(Ten), "{Enter}");
    Query(1, "NOBODY");
    P->Records.CurrentRecord = 3;
    ReadCurrentRecord(*P);
    // Changes the value in memory only. Reading record 3 again on the way back would bring the
    // stored city and lose "EDITED".
    P->Fields.At(2).Value = Pad("EDITED", 10);  // unsaved edits stay
    P->Records.RecordClean = false;
    EXPECT_EQ(Keys(CreateReportCommand), Next::Stay);
    EXPECT_EQ(P->Records.CurrentRecord, 3);
    EXPECT_EQ(TextAt(*P, 4, 10, 6), "EDITED");
    EXPECT_TRUE(Last().RecOrder.empty());
    // The same report without a key for the message: the script ends there, so the message is
    // still on screen to be checked.
    OpenClients(ClientRecords(Ten), "");
    Query(1, "NOBODY");
    Keys(CreateReportCommand);
    EXPECT_TRUE(Shows(" No matching records ! - Press any key. "));
}

TEST_F(ReportTest, WindowKeysMoveTheSelection) {
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i) names.push_back("N" + std::to_string(i));
    // The window holds 16 lines, rows 4 to 19, so with 40 records the last full view starts at 40
    // - 16 = 24. PgUp from the end moves both values back by 16, to 23 and 8. Sixteen Downs go one
    // line below the first view and scroll it by one.
    const struct {
        const char* Keys;
        int Selected, FirstShown;
    } cases[] = {
        {"{Up}", 0, 0},
        {"{Down}{Down}", 2, 0},
        {"{PgDn}", 16, 16},
        {"{PgDn}{PgDn}{PgDn}", 39, 24},
        {"{End}", 39, 24},
        {"{End}{Down}", 39, 24},
        {"{End}{PgUp}", 23, 8},
        {"{End}{Home}", 0, 0},
        {"{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 16, 1},
    };
    for (const auto& c : cases) {
        OpenClients(NameRecords(names), c.Keys, {{"NAME:", 8, 3, 5, ""}});
        Keys(CreateReportCommand);
        EXPECT_EQ(Last().Selected, c.Selected) << c.Keys;
        EXPECT_EQ(Last().FirstShown, c.FirstShown) << c.Keys;
        const std::string selected = "N" + std::to_string(c.Selected + 1);
        // Row 4 shows line FirstShown, so the selected line stands at 4 + Selected - FirstShown;
        // after End that is 4 + 39 - 24 = row 19.
        EXPECT_EQ(TextAt(*P, 4 + c.Selected - c.FirstShown, 1, static_cast<int>(selected.size())), selected) << c.Keys;
        EXPECT_EQ(CellAt(*P, 4 + c.Selected - c.FirstShown, 1).Attr, P->Settings.HighlightAttr) << c.Keys;
    }
}

TEST_F(ReportTest, ColumnsScrollByColumnAndByCharacter) {
    // Ten columns of 19 and the separator: a line of 200 characters, columns at 1, 21, 41, ...
    std::vector<FieldSpec> fields;
    std::string record;
    for (int i = 1; i <= 10; ++i) {
        fields.push_back({"F" + std::to_string(i) + ":", 19, 2 + i, 5, ""});
        record += Pad("V" + std::to_string(i), 19);
    }
    // Right and Left go to the next column start on their side, with Ctrl by one character. From
    // 23 Left therefore goes to 21 and not to 1, and from 120 to 101.
    const struct {
        const char* Keys;
        int FirstColumn;
    } cases[] = {
        {"{Right}", 21},
        {"{Right}{Right}{Right}{Right}{Right}{Right}", 121},  // no further than 200 - 79
        {"{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}", 121},
        {"{C-End}", 121},
        {"{C-End}{Left}", 101},
        {"{C-End}{C-Left}{Left}", 101},
        {"{Right}{C-Right}{C-Right}{Left}", 21},
        {"{Right}{C-Right}{C-Right}", 23},
        {"{C-End}{C-Right}", 121},  // 80 characters left: no further
        {"{Left}{C-Left}", 1},
        {"{Right}{Right}{C-Home}", 1},
    };
    for (const auto& c : cases) {
        OpenClients(record, c.Keys, fields);
        Keys(CreateReportCommand);
        EXPECT_EQ(Last().FirstColumn, c.FirstColumn) << c.Keys;
        // FirstColumn counts from 1 and substr from 0, hence the 1 taken off.
        EXPECT_EQ(Row(4), ReportLine(Last(), record).substr(static_cast<size_t>(c.FirstColumn - 1), 80)) << c.Keys;
    }
}

TEST_F(ReportTest, DelDropsALineFromTheReportOnly) {
    OpenClients(ClientRecords(Ten), "{Down}{Del}");
    // The datafile's bytes before the report, to show that Del takes a line from the report and
    // leaves the record where it is.
    const std::string before = File();
    Keys(CreateReportCommand);
    EXPECT_EQ(ReportRecords(*P), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Row(20), Pad(" 9 / 10 Records. ( 90 %) (Edited Report)", 80));
    EXPECT_EQ(Row(22), Pad("Tot:  1591.88  ", 80));  // 2791.875 less JONES's 1200
    // The selection keeps its number, so the line after the deleted one moves up under it.
    EXPECT_EQ(Last().Selected, 1);
    EXPECT_EQ(TextAt(*P, 5, 1, 5), "BROWN");
    EXPECT_EQ(File(), before);

    // The only line left stays.
    OpenClients(ClientRecords(Ten), "{Del}{Del}");
    Query(1, "SMITH");
    Keys(CreateReportCommand);
    EXPECT_EQ(ReportRecords(*P), (std::vector<int>{1}));
    // The refused Del must not mark the report as edited either, or the summary would carry the
    // note.
    EXPECT_FALSE(Last().Edited);
    EXPECT_EQ(Row(20), Pad(" 1 / 10 Records. ( 10 %)", 80));
}

TEST_F(ReportTest, EnterShowsTheSelectedRecordAndEscTheRemembered) {
    OpenClients(ClientRecords(Ten), "{Down}{Down}{Enter}");
    Sort(1, true);
    P->Records.CurrentRecord = 5;
    ReadCurrentRecord(*P);
    // TopOfLoop tells the caller that another record was made current; leaving without a choice
    // gives Stay.
    EXPECT_EQ(Keys(CreateReportCommand), Next::TopOfLoop);
    EXPECT_EQ(P->Records.CurrentRecord, 7);  // BROWN, DAVIES, EVANS
    EXPECT_EQ(TextAt(*P, 3, 10, 5), "EVANS");

    for (const char* leave : {"{Esc}", "{A-F4}"}) {
        OpenClients(ClientRecords(Ten), std::string("{Down}") + leave);
        // Record 5 is not the line selected after Down, so coming back to WILSON shows that moving
        // in the report does not move the current record.
        P->Records.CurrentRecord = 5;
        ReadCurrentRecord(*P);
        EXPECT_EQ(Keys(CreateReportCommand), Next::Stay) << leave;
        EXPECT_EQ(P->Records.CurrentRecord, 5) << leave;
        EXPECT_EQ(TextAt(*P, 3, 10, 6), "WILSON") << leave;
        EXPECT_EQ(TextAt(*P, 25, 2, 10), "F10 - Menu") << leave;
    }

    // Unsaved edits are asked about before another record is shown; Esc there stays.
    OpenClients(ClientRecords(Ten), "{Enter}{Esc}");
    P->Records.CurrentRecord = 5;
    ReadCurrentRecord(*P);
    // Marking the record as changed is enough to bring the question; no field needs a new value.
    P->Records.RecordClean = false;
    EXPECT_EQ(Keys(CreateReportCommand), Next::Stay);
    EXPECT_EQ(P->Records.CurrentRecord, 5);
}

TEST_F(ReportTest, AltF4ShowsTheLastReportWhileItFits) {
    const struct {
        const char* What;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // fixture as their argument.
        void (*Change)(ReportTest&);
        bool Again;
    } cases[] = {
        {"nothing changed", [](ReportTest&) {}, true},
        {"the query", [](ReportTest& t) { t.Query(1, ">A"); }, false},  // every record still passes
        {"the lists", [](ReportTest& t) { t.P->Report.LayoutChanged = true; }, false},
        {"a replace pending", [](ReportTest& t) { t.P->Search.ReplaceState = ReplaceMode::Pending; }, false},
        {"a record added",
         [](ReportTest& t) {
             int n = t.P->Records.NextRecordNumber;
             // 38 characters are a whole record of the three fields, so the addition is a valid
             // record and simply makes the kept report out of date.
             PutRecord(*t.P, Pad("NEW", 38), n);
         },
         false},
    };
    for (const auto& c : cases) {
        OpenClients(ClientRecords(Ten), "{Down}{Del}{Esc}{Down}{Down}");
        Keys(CreateReportCommand);
        ASSERT_EQ(ReportRecords(*P).size(), 9u) << c.What;
        c.Change(*this);
        Keys(ShowReportCommand);
        EXPECT_EQ(Last().Edited, c.Again) << c.What;
        EXPECT_EQ(Last().Selected, c.Again ? 3 : 2) << c.What;  // the window where it was
    }
    // Without a report made, Alt-F4 makes one; an empty list becomes every field.
    OpenClients(ClientRecords(Ten), "");
    // Shows that the empty list is filled in the program state itself, not just for this one
    // report.
    P->Fields.ReportList.clear();
    Keys(ShowReportCommand);
    EXPECT_EQ(ReportRecords(*P).size(), 10u);
    EXPECT_EQ(P->Fields.ReportList, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Row(2), Pad("NAME:                CITY:      AMOUNT: ", 80));
}

TEST_F(ReportTest, SortOrdersNumbersThenTextDatesByDate) {
    // Numeric value decides first and text breaks ties. "ABC" has the value 0 and so comes before
    // 9, 10 and 100 going up. "smith" and "SMITH" are equal in any case and keep record order, 1
    // before 3.
    const struct {
        std::vector<std::string> Keys;
        bool Ascending, Date;
        std::vector<int> Order;
    } cases[] = {
        {{"10", "9", "ABC", "100"}, true, false, {3, 2, 1, 4}},
        {{"10", "9", "ABC", "100"}, false, false, {4, 1, 2, 3}},
        {{"smith", "ADAMS", "SMITH", "$1,5"}, true, false, {2, 1, 3, 4}},  // any case; "$" and "," dropped
        {{"12/31/1989", "01/01/1990", "06/15/1989", "01/02/1990"}, true, true, {3, 1, 2, 4}},
        {{"12/31/1989", "01/01/1990", "06/15/1989", "01/02/1990"}, false, true, {4, 2, 1, 3}},
        {{"12/31/1989", "01/01/1990"}, true, false, {2, 1}},  // as text: 1.01 before 12.31
    };
    for (const auto& c : cases) {
        std::string records;
        for (const std::string& k : c.Keys) records += Pad(k, 10);
        OpenClients(records, "", {{"KEY:", 10, 3, 5, ""}});
        // The length 5 is given so that the NUL after DATE becomes part of the string; from the
        // literal alone the string would end before it.
        if (c.Date) P->Fields.At(1).Calculation = std::string("DATE\0", 5);
        Sort(1, c.Ascending);
        Keys(CreateReportCommand);
        EXPECT_EQ(ReportRecords(*P), c.Order) << c.Keys[0] << (c.Ascending ? " up" : " down");
    }
    // The chosen field is made active; an unsorted report keeps record order.
    OpenClients(ClientRecords(Ten), "");
    // The active sort is left unset on purpose: making the report has to take it over from the
    // chosen one. BROWN, record 3, then comes first.
    P->Report.ChosenSort = {1, true};
    Keys(CreateReportCommand);
    EXPECT_EQ(P->Report.ActiveSort.Field, 1);
    EXPECT_EQ(ReportRecords(*P).front(), 3);
    OpenClients(ClientRecords(Ten), "");
    Keys(CreateReportCommand);
    EXPECT_EQ(ReportRecords(*P), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(ReportLineBreaks, ColumnsStayWholeAndLinesWithinThePage) {
    // Breaks are positions in the uncut report line. With widths 30 and a separator of 1 the third
    // column starts at 62 and would end past 80, so the line is cut there. Two columns of 39 make
    // 79 characters and are broken; 38 and 39 make 78 and stay together.
    const struct {
        std::vector<int> Widths;
        std::string Separator;
        int Width;
        std::vector<size_t> Breaks;
    } cases[] = {
        {{30, 30, 30}, " ", 80, {62}},
        {{30, 30, 30, 30, 30, 30}, " ", 80, {62, 124}},
        {{39, 39}, " ", 80, {40}},          // a line must end before the page's last column
        {{38, 39}, " ", 80, {}},
        {{5, 47, 3, 6}, " ", 37, {6, 54}},  // each physical line within 37
        {{30, 30, 30}, " | ", 80, {66}},    // the separator's own length
        {{20, 100, 20}, " ", 80, {21, 122}},  // too wide for the page: a line of its own
    };
    for (const auto& c : cases) {
        ProducedReport r;
        r.Separator = c.Separator;
        // The start is 0 for each column, since the expected breaks follow from widths and
        // separator alone.
        for (int w : c.Widths) r.Columns.push_back({1, 0, w});
        EXPECT_EQ(LineBreaks(r, c.Width), c.Breaks) << c.Widths.size() << " columns at " << c.Width;
    }
}

// The golden reports, saved through the report menu.
TEST_F(ReportTest, SavedReportsMatchTheGoldenFiles) {
    const struct {
        const char* Golden;
        int PageLength;
        bool DoubleSpacing;
    } cases[] = {
        {"one_page.txt", 60, false},
        {"pages.txt", 16, false},  // 4 records a page
        {"double.txt", 20, true},  // 4 records a page, each followed by an empty line
    };
    for (const auto& c : cases) {
        OpenClients(ClientRecords(Ten), "{F10}sOUT.TXT{Enter}{Esc}");
        // A file left by the case before would bring up the append or overwrite question, for
        // which the script has no key.
        std::filesystem::remove("OUT.TXT");
        Query(3, ">#0");
        Sort(3, false);
        P->Fields.TotalList = {3, 2};
        P->Report.Page.PageLength = c.PageLength;
        P->Report.Page.DoubleSpacing = c.DoubleSpacing;
        Keys(CreateReportCommand);
        const std::string out = ReadBytes("OUT.TXT");
        ExpectGolden(c.Golden, out);
        // The date comes from the clock given to StartProgram, which is what keeps the golden
        // files valid from day to day.
        EXPECT_EQ(out.substr(0, 40), "\rReport from CLIENTS file on 01-05-1991.");
    }
}

TEST_F(ReportTest, PrintedReportsMatchTheGoldenFiles) {
    // Columns of 30, 30 and 30 at width 80: broken once, before the third.
    const std::vector<FieldSpec> wide = {{"FIRST:", 30, 3, 5, ""}, {"SECOND:", 30, 4, 5, ""}, {"THIRD:", 30, 5, 5, ""}};
    std::string records;
    for (int i = 1; i <= 3; ++i)
        records += Pad("ONE " + std::to_string(i), 30) + Pad("TWO " + std::to_string(i), 30) + Pad("THREE", 30);
    // The three columns make a line of 93 characters with separators; the first two take 62 of
    // them, which is where it is cut.
    OpenClients(records, "{F10}pp{Esc}{Esc}", wide);
    P->Settings.Printer = "PRINTER.OUT";
    Keys(CreateReportCommand);
    ExpectGolden("split.txt", ReadBytes("PRINTER.OUT"));

    // Margin, header and footer set in the print settings window.
    OpenClients(ClientRecords(Ten), "{F10}phCLIENT LIST{Enter}fEND OF LIST{Enter}m6{Enter}w70{Enter}l20{Enter}p{Esc}{Esc}");
    P->Settings.Printer = "PRINTER.OUT";
    // The setup string lists character codes in decimal, each ended by a slash: 27 and 15 become
    // the bytes 1B and 0F at the start of the output.
    P->Settings.PrinterSetup = "27/15/";
    // The print above wrote to the same name; removing it leaves just this job's bytes to compare.
    std::filesystem::remove("PRINTER.OUT");
    Keys(CreateReportCommand);
    const std::string printed = ReadBytes("PRINTER.OUT");
    ExpectGolden("margin.txt", printed);
    EXPECT_EQ(printed.substr(0, 3), "\x1B\x0F\r");  // the printer codes first
}

TEST_F(ReportTest, WalkingFromPrintOntoSaveAsksOnce) {
    // Left in the "Print" pull-down walks onto "Save", whose prompt opens at
    // once; after it the bar waits for a key again, so Esc closes the menu
    // and the next Esc the report.
    OpenClients(ClientRecords(Ten), "{F10}p{Left}{Esc}{Esc}{Esc}");
    int prompts = 0;
    // Looks at each screen the program waits on and counts those with the prompt in row 10. A
    // prompt opened a second time would wait for a key again and be counted twice.
    Console->OnWait([&](const platform::Frame& f) {
        std::string row;
        for (int c = 1; c <= 80; ++c) row += static_cast<char>(f.at(10, c).Ch);
        if (row.find(" Save to: ") != std::string::npos) ++prompts;
    });
    // Called directly and not through Keys, so running out of keys would fail the test: the three
    // Esc must be exactly enough to get back here.
    EXPECT_EQ(CreateReportCommand(*P), Next::Stay);
    EXPECT_EQ(prompts, 1);
}

TEST_F(ReportTest, RecordsPerPage) {
    std::vector<std::string> names;
    for (int i = 1; i <= 100; ++i) names.push_back("R" + std::to_string(i));
    for (const bool doubleSpacing : {false, true}) {
        OpenClients(NameRecords(names), "{F10}sOUT.TXT{Enter}{Esc}", {{"NAME:", 8, 3, 5, ""}});
        P->Report.Page.DoubleSpacing = doubleSpacing;
        std::filesystem::remove("OUT.TXT");
        Keys(CreateReportCommand);
        const std::string out = ReadBytes("OUT.TXT");
        const std::string firstPage = out.substr(0, out.find('\f'));
        size_t lines = 0;
        // Counts record lines by the R that follows a line end. The title also starts with R, but
        // only a carriage return stands before it, so it is not counted.
        for (size_t at = firstPage.find("\r\nR"); at != std::string::npos; at = firstPage.find("\r\nR", at + 1)) ++lines;
        // At the page length of 60 a page takes 48 records, or 24 with double spacing. The 100
        // records therefore need 3 pages (48, 48, 4) or 5 (four of 24, then 4).
        EXPECT_EQ(lines, doubleSpacing ? 24u : 48u);
        EXPECT_NE(out.find(doubleSpacing ? "Page 1  of 5\r\n" : "Page 1  of 3\r\n"), std::string::npos);
        // Every page fills the page length but the two lines a printer keeps: 58
        // line ends before its form feed, the last page one more for the summary.
        std::vector<size_t> pageLines;
        size_t from = 0;
        for (size_t ff = out.find('\f'); ff != std::string::npos; from = ff + 1, ff = out.find('\f', from))
            pageLines.push_back(static_cast<size_t>(std::count(out.begin() + static_cast<long>(from), out.begin() + static_cast<long>(ff), '\n')));
        // 58 is the page length 60 less the two lines kept by the printer.
        std::vector<size_t> expected(doubleSpacing ? 5 : 3, 58);
        expected.back() = 59;
        EXPECT_EQ(pageLines, expected);
    }
}

TEST_F(ReportTest, APageTooShortForARecordStillTakesOne) {
    OpenClients(ClientRecords(Ten), "{F10}sOUT.TXT{Enter}{Esc}");
    // Six lines do not even hold the headings and a record. One record a page is still placed, so
    // paging moves on and ends after ten pages.
    P->Report.Page.PageLength = 6;
    Keys(CreateReportCommand);
    const std::string out = ReadBytes("OUT.TXT");
    EXPECT_NE(out.find("Page 10  of 10\r\n"), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 10);
}

TEST_F(ReportTest, SaveAppendsOrOverwrites) {
    const struct {
        const char* Answer;
        bool KeepsOld, HasReport;
    } cases[] = {
        {"a", true, true},
        {"o", false, true},
        {"{Esc}", true, false},
    };
    for (const auto& c : cases) {
        OpenClients(ClientRecords(Ten), std::string("{F10}sOLD.TXT{Enter}") + c.Answer + "{Enter}{Esc}");
        WriteBytes("OLD.TXT", "OLD TEXT\r\n");
        Keys(CreateReportCommand);
        const std::string out = ReadBytes("OLD.TXT");
        // rfind from position 0 can match at the start only, so this tells whether the old text is
        // still the beginning of the file.
        EXPECT_EQ(out.rfind("OLD TEXT\r\n", 0) == 0, c.KeepsOld) << c.Answer;
        EXPECT_EQ(out.find("Report from CLIENTS") != std::string::npos, c.HasReport) << c.Answer;
    }
}

// A report saved over a file goes beside it as it is made, a piece at a time,
// and takes its place at the end: the bytes a new file gets, nothing left beside.
TEST_F(ReportTest, SavingOverAFileWritesTheReportBesideIt) {
    // The ten rows are repeated to get a report of more than 800000 bytes, large enough to be
    // written in several pieces.
    std::vector<ClientRow> rows;
    for (int i = 0; i < 30000; ++i) rows.push_back(Ten[static_cast<size_t>(i % 10)]);
    OpenClients(ClientRecords(rows), "{F10}sNEW.TXT{Enter}{Esc}");
    Keys(CreateReportCommand);
    const std::string fresh = ReadBytes("NEW.TXT");
    ASSERT_GT(fresh.size(), size_t{800000});

    OpenClients(ClientRecords(rows), "{F10}sOLD.TXT{Enter}o{Enter}{Esc}");
    WriteBytes("OLD.TXT", "OLD TEXT\r\n");
    size_t besideBytes = 0;
    // Adds up what is written under the temporary name. The sum must equal the finished file, so
    // no part was written twice or straight into OLD.TXT.
    platform::WatchFileEvents([&](const platform::FileEvent& e) {
        if (e.Kind == platform::FileEventKind::Wrote && e.Path.ends_with("OLD.TXT.vora-new"))
            besideBytes += e.Bytes.size();
    });
    Keys(CreateReportCommand);
    // Taken away before the test ends because the watcher refers to the local besideBytes.
    platform::WatchFileEvents(nullptr);
    EXPECT_EQ(ReadBytes("OLD.TXT"), fresh);
    EXPECT_EQ(besideBytes, fresh.size());
    EXPECT_FALSE(std::filesystem::exists("OLD.TXT.vora-new"));
}

TEST_F(ReportTest, OutputErrorIsToldAndTheMenuReturns) {
    OpenClients(ClientRecords(Ten), "{F10}pp{Enter}{Esc}{Esc}x");
    // On Linux this device can be opened but refuses every write for lack of space, so the error
    // comes while the report is being written.
    P->Settings.Printer = "/dev/full";
    Keys(CreateReportCommand);
    EXPECT_EQ(Console->bells(), 1);
    // Back in the report window with its menu closed, waiting for the key after "x".
    EXPECT_EQ(P->Screen.Depth, 0);
    EXPECT_EQ(Row(25), Pad(" F10 - Menu   ESC - Quit", 80));

    // The same failure with no key to answer it, which leaves the message on screen.
    OpenClients(ClientRecords(Ten), "{F10}pp");
    P->Settings.Printer = "/dev/full";
    Keys(CreateReportCommand);
    EXPECT_TRUE(Shows("Device Not Ready or Output Error"));

    // A name that cannot be created.
    OpenClients(ClientRecords(Ten), "{F10}sNO/SUCH/DIR/OUT.TXT{Enter}");
    Keys(CreateReportCommand);
    EXPECT_TRUE(Shows("Device Not Ready or Output Error"));
}

TEST_F(ReportTest, SaveAndPrintSayWhereTheReportWent) {
    // Sends the printer name LPT2: to a file in the test's directory, so the job succeeds without
    // a printer.
    setenv("VORA_LPT2", "LPT2.OUT", 1);
    const struct {
        const char* Keys;
        const char* Note;  // row 24 from the note's column, while the menu waits
    } cases[] = {
        {"{F10}sOUT.TXT{Enter}", "Report saved to OUT.TXT"},
        {"{F10}pp", "Report sent to LPT2:"},
        {"{F10}sOUT.TXT{Enter}{Esc}", ""},  // the key after it takes it away
    };
    for (const auto& c : cases) {
        OpenClients(ClientRecords(Ten), c.Keys);
        P->Settings.Printer = "LPT2:";
        Keys(CreateReportCommand);
        std::string note = c.Note;
        // TextAt returns 30 characters, so the note is padded to match; for the empty note this
        // demands that the place is blank.
        note.resize(30, ' ');
        EXPECT_EQ(TextAt(*P, 24, StatusNoteColumn, 30), note) << c.Keys;
    }
    unsetenv("VORA_LPT2");
}

// The printer settings stop no disk file, and a job that was not printed says why.
TEST_F(ReportTest, PrinterSettingsAndRefusedJobsSayWhat) {
    setenv("VORA_LPT2", "LPT2.OUT", 1);
    setenv("VORA_LPT3", "|false", 1);
    // LPT1: unmapped goes to the spooler: an lp of our own that has no queue.
    std::filesystem::create_directories("bin");
    // This stand-alone script writes its complaint to stderr and fails, which gives the test a
    // known text to look for whatever the machine's own spooler would say.
    WriteBytes("bin/lp", "#!/bin/sh\necho 'lp: Error - No default destination.' >&2\nexit 1\n");
    std::filesystem::permissions("bin/lp", std::filesystem::perms::owner_all);
    // Copied into a string before setenv is called, as the pointer from getenv may no longer hold
    // afterwards. The copy puts PATH back at the end.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The test's own directory goes first, so that its lp is found before one installed on the
    // machine.
    setenv("PATH", (Dir.string() + "/bin:" + oldPath).c_str(), 1);
    unsetenv("VORA_LPT1");
    // A bad setup string is treated differently by target: a saved file is written without the
    // codes and a note says so, while a print job is refused. Bad end codes stop neither of them.
    const struct {
        const char* What;
        const char* Keys;
        const char* Printer;
        const char* Setup;
        const char* EndPrint;
        const char* File;     // where the report goes
        const char* Starts;   // its first bytes; nullptr: not written
        std::vector<std::string> Says;  // on the screen while a key is awaited
    } cases[] = {
        {"save, setup not a code string", "{F10}sOUT.TXT{Enter}{Esc}", "LPT1:", "27/X/", "", "OUT.TXT", "\rReport from",
         {"OUT.TXT was written without printer codes: PRINTERSETUP=27/X/ is not a code"}},
        {"save, end codes not a code string", "{F10}sOUT.TXT{Enter}{Esc}", "LPT1:", "27/15/", "12/X/", "OUT.TXT",
         "\x1B\x0F\rReport from", {}},
        {"print, end codes not a code string", "{F10}pp{Esc}{Esc}", "LPT2:", "27/15/", "12/X/", "LPT2.OUT",
         "\x1B\x0F\rReport from", {}},
        {"print, setup not a code string", "{F10}pp", "LPT2:", "27/X/", "", "LPT2.OUT", nullptr,
         {"Device Not Ready or Output Error", "Not printed: PRINTERSETUP=27/X/ is not a code string,",
          "switch the styles again in Setprinter"}},
        {"print, the program fails", "{F10}pp", "LPT3:", "", "", "LPT3.OUT", nullptr,
         {"Device Not Ready or Output Error", "Not printed: LPT3: the print program failed (exit status 1),",
          "PRINTER=LPT3: (Configure", "LPT3: goes to VORA_LPT3=|false"}},
        {"print, no default queue", "{F10}pp", "LPT1:", "", "", "LPT1.OUT", nullptr,
         {"Device Not Ready or Output Error", "Not printed: LPT1: lp: Error - No default destination.,",
          "LPT1: goes to the CUPS default queue,", "choose a queue with lpoptions -d QUEUE,", "or set VORA_LPT1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        OpenClients(ClientRecords(Ten), c.Keys);
        std::filesystem::remove(c.File);
        std::vector<std::string> waits;
        // Keeps the text of each screen the program waited on, because a message may have been
        // answered and closed before the command returns.
        Console->OnWait([&](const platform::Frame& f) { waits.push_back(platform::HeadlessConsole::ScreenText(f, false)); });
        P->Settings.Printer = c.Printer;
        P->Settings.PrinterSetup = c.Setup;
        P->Settings.EndPrint = c.EndPrint;
        Keys(CreateReportCommand);
        // A null Starts stands for a refused job: one bell and no file. The file was removed
        // before the run, so it cannot be one left by another case.
        if (c.Starts) {
            EXPECT_EQ(ReadBytes(c.File).substr(0, std::string(c.Starts).size()), c.Starts);
            EXPECT_EQ(Console->bells(), 0);
        } else {
            EXPECT_FALSE(std::filesystem::exists(c.File));
            EXPECT_EQ(Console->bells(), 1);
        }
        for (const std::string& text : c.Says) {
            bool seen = false;
            for (const std::string& w : waits) seen = seen || w.find(text) != std::string::npos;
            EXPECT_TRUE(seen) << text << "\n" << (waits.empty() ? "" : waits.front());
        }
    }
    unsetenv("VORA_LPT2");
    unsetenv("VORA_LPT3");
    setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(ReportTest, ReadErrorWhileCollectingIsTold) {
    OpenClients(ClientRecords(Ten), "");
    P->Records.CurrentRecord = 2;
    ReadCurrentRecord(*P);
    // Empties the cache so that collecting has to go to the file, where the fault is waiting.
    P->Records.Cache = RecordCache{};
    // Set after the datafile is open and a record has been read, so those steps succeed and the
    // report's own reading meets the error.
    platform::InjectFault(platform::FileOp::Read, 1, EIO, true);
    Keys(CreateReportCommand);
    platform::ClearFaults();
    EXPECT_TRUE(Shows(" Disk/File Error "));
    // A report that could not be collected is not marked as made, so it does not count as a last
    // report to show again.
    EXPECT_FALSE(Last().Made);
    EXPECT_EQ(P->Screen.Depth, 1);  // only the message box
}

TEST_F(ReportTest, ExportTakesTheReportsRecordsAndColumns) {
    // Sorted by name downwards the BOSTON records are WILSON, SMITH and ROBERTS. Down and Del take
    // SMITH out, so the export has to follow the edited report; CITY: is no default column and is
    // left out too.
    OpenClients(ClientRecords(Ten), "{Down}{Del}{F10}eOUT.CSV{Enter}{Esc}");
    Query(2, "BOSTON");
    Sort(1, false);
    Keys(CreateReportCommand);
    EXPECT_EQ(ReadBytes("OUT.CSV"), "\"WILSON\",\"0\"\r\n\"ROBERTS\",\"45\"\r\n");
}

TEST_F(ReportTest, ShiftF4AndTheMenuReachTheReport) {
    for (const char* keys : {"{S-F4}", "{F10}q{Down}{Down}{Down}{Down}{Enter}"}) {
        OpenClients(ClientRecords(Ten), keys);
        // Esc leaves the report, then Esc and yes close the file.
        testing::AtScriptEnd shown(*Console, "{Esc}{Esc}{Enter}", [&] {
            EXPECT_EQ(Row(25), Pad(" F10 - Menu   ESC - Quit", 80)) << keys;
            EXPECT_EQ(Row(20), Pad(" 10 / 10 Records. ( 100 %)", 80)) << keys;
        });
        DataEntryScreen(*P);
    }
}

TEST_F(ReportTest, SavedReportsAreUtf8WithCharsetUtf8) {
    // Byte 9A is the capital U with diaeresis in code page 437 and becomes C3 9C in UTF-8.
    const std::vector<ClientRow> rows = {{"M\x9ALLER", "K\x99LN", "1"}};
    for (const char* charset : {"", "UTF-8"}) {
        OpenClients(ClientRecords(rows), "{F10}sNEW.TXT{Enter}{Esc}");
        P->Settings.Charset = charset;
        std::filesystem::remove("NEW.TXT");
        Keys(CreateReportCommand);
        const std::string saved = ReadBytes("NEW.TXT");
        const bool utf8 = std::string(charset) == "UTF-8";
        // Both forms are looked for, so a file that held the name in the two encodings at once
        // would fail. With no charset set the bytes go out as stored.
        EXPECT_EQ(saved.find(utf8 ? "M\xC3\x9CLLER" : "M\x9ALLER") != std::string::npos, true) << charset;
        EXPECT_EQ(saved.find(utf8 ? "M\x9ALLER" : "M\xC3\x9CLLER"), std::string::npos) << charset;
    }
}

}  // namespace
}  // namespace vora

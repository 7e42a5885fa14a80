#include <gtest/gtest.h>

#include <cerrno>

#include "datafile/datafile_fixture.h"
#include "interchange/transfer.h"
#include "platform/files.h"
#include "record_view/record_screen.h"
#include "support/file_faults.h"

namespace vora {
namespace {

using testing::FieldSpec;
using testing::ReadBytes;
using testing::ScreenFileText;
using testing::WriteBytes;

// Brings text to exactly the width of a fixed-width field: short text gets blanks and long text is
// cut, so "555-1234" at width 5 becomes "555-1".
std::string Pad(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The open datafile T: NAME: (10), ZIP: (5), PHONE: (8).
const std::vector<FieldSpec> Source = {
    {"NAME:", 10, 3, 5, "name"}, {"ZIP:", 5, 4, 5, "zip"}, {"PHONE:", 8, 5, 5, "phone"}};
// The target CUST: NAME: (10), CITY: (12), ZIP: (5).
const std::vector<FieldSpec> Cust = {{"NAME:", 10, 3, 5, ""}, {"CITY:", 12, 4, 5, ""}, {"ZIP:", 5, 5, 5, ""}};
// The record SMITH / 12345 / 555-1234 arrives in CUST as:
const std::string SmithInCust = Pad("SMITH", 10) + Pad("", 12) + Pad("12345", 5);

struct TransferTest : testing::DatafileTest {
    using CommandFn = Next (*)(Program&);

    // Opens T with `records` and puts SMITH / 12345 / 555-1234 on screen as
    // the new record, unsaved.
    void OpenSource(const std::string& records, const std::string& script,
                    const std::vector<FieldSpec>& fields = Source) {
        Open(records, script, fields);
        RecordState& r = P->Records;
        r.CurrentRecord = r.NextRecordNumber;
        const char* values[] = {"SMITH", "12345", "555-1234", "", "", ""};
        for (int i = 1; i <= P->Fields.FieldCount; ++i)
            P->Fields.At(i).Value = Pad(values[std::min(i - 1, 5)], static_cast<size_t>(P->Fields.At(i).Width));
        r.RecordClean = false;
        DrawRecordScreen(*P);
    }
    // Runs the command; the script must hold every key it asks for.
    Next Run(CommandFn command) {
        try {
            return command(*P);
        } catch (const platform::ScriptEnded&) {
            ADD_FAILURE() << "the command asked for more keys";
            return Next::OpeningMenu;
        }
    }
    std::string Screen(int row) const { return TextAt(*P, row, 1, 80); }
};

TEST_F(TransferTest, ShiftF7AndF7WithoutTransferFileMatchFieldsByName) {
    struct Case {
        const char* What;
        CommandFn Command;
    } cases[] = {{"Shift-F7", TransferSelectCommand}, {"F7 without NAME.XFR", TransferCommand}};
    for (const auto& c : cases) {
        WriteBytes("CUST.SCR", ScreenFileText(Cust));
        std::filesystem::remove("CUST.QBX");
        OpenSource("", "{Enter}");  // the picker lists CUST first
        auto values = [&] {
            std::vector<std::string> v;
            for (const FieldDef& f : P->Fields.Fields()) v.push_back(f.Value);
            return v;
        };
        const std::vector<std::string> before = values();
        const std::string row3 = Screen(3), row4 = Screen(4);

        EXPECT_EQ(Run(c.Command), Next::Stay) << c.What;
        EXPECT_EQ(ReadBytes("CUST.QBX"), SmithInCust) << c.What;  // CITY blank, PHONE not carried
        EXPECT_TRUE(Console->Finished()) << c.What;
        EXPECT_EQ(Console->bells(), 0) << c.What;
        // The record on screen is as it was, still unsaved, and T has no record yet.
        EXPECT_EQ(values(), before) << c.What;
        EXPECT_FALSE(P->Records.RecordClean) << c.What;
        EXPECT_EQ(P->Records.NextRecordNumber, 1) << c.What;
        EXPECT_EQ(Screen(3).substr(0, 20), row3.substr(0, 20)) << c.What;
        EXPECT_EQ(Screen(4).substr(0, 20), row4.substr(0, 20)) << c.What;
        EXPECT_EQ(P->Entry.CurrentField, 1) << c.What;
        EXPECT_EQ(std::filesystem::current_path(), Dir) << c.What;
        EXPECT_EQ(P->Transfer.TransferDir, Dir.string() + "/") << c.What;
    }
}

// A target typed at the picker (F10) is found with or without an extension
// of its files.
TEST_F(TransferTest, ShiftF7TakesATypedTarget) {
    for (const char* keys : {"{F10}cust{Enter}", "{F10}cust.scr{Enter}", "{F10}CUST.QBX{Enter}"}) {
        SCOPED_TRACE(keys);
        WriteBytes("CUST.SCR", ScreenFileText(Cust));
        WriteBytes("CUST.QBX", "");
        OpenSource("", keys);
        EXPECT_EQ(Run(TransferSelectCommand), Next::Stay);
        EXPECT_EQ(ReadBytes("CUST.QBX"), SmithInCust);
        EXPECT_TRUE(Console->Finished());
        EXPECT_EQ(Console->bells(), 0);
        EXPECT_FALSE(std::filesystem::exists("CUST.SCR.QBX"));
    }
}

TEST_F(TransferTest, TransferFilePairsDecideWhatGoesWhere) {
    struct Case {
        const char* What;
        std::string Xfr;
        std::vector<FieldSpec> Target;
        std::string Record;
    } cases[] = {
        {"pairs", "CUST\r\nPHONE:,CITY:\r\nNAME:,NAME:\r\n", Cust,
         Pad("SMITH", 10) + Pad("555-1234", 12) + Pad("", 5)},
        {"no pairs: by name", "CUST\r\n", Cust, SmithInCust},
        {"names match nothing: a blank record", "CUST\nFAX:,NAME:\nNAME:,NOTE:\n", Cust, Pad("", 27)},
        {"target marks and case ignored", "\"CUST\"\n\"name:\",\"Name:\"\nzip:,zip:\n",
         {{"@NAME:", 10, 3, 5, ""}, {"#CITY:", 12, 4, 5, ""}, {"@#ZIP:", 5, 5, 5, ""}}, SmithInCust},
        {"one source into two targets, cut and padded", "CUST\nNAME:,SHORT:\nNAME:,LONG:\n",
         {{"SHORT:", 3, 3, 5, ""}, {"LONG:", 14, 4, 5, ""}}, "SMI" + Pad("SMITH", 14)},
        {"last source in field order wins", "CUST\nZIP:,NAME:\nNAME:,NAME:\nPHONE:,NAME:\n", Cust,
         Pad("555-1234", 10) + Pad("", 17)},
        {"last of two same-named targets wins", "CUST\nZIP:,A:\n",
         {{"A:", 4, 3, 5, ""}, {"a:", 6, 4, 5, ""}}, Pad("", 4) + Pad("12345", 6)},
        {"extension of the target dropped", "cust.scr\n", Cust, SmithInCust},
    };
    for (const auto& c : cases) {
        WriteBytes("T.XFR", c.Xfr);
        WriteBytes("CUST.SCR", ScreenFileText(c.Target));
        std::filesystem::remove("CUST.QBX");
        OpenSource("", "");  // no key: no picker
        Run(TransferCommand);
        EXPECT_EQ(ReadBytes("CUST.QBX"), c.Record) << c.What;
        EXPECT_EQ(Console->bells(), 0) << c.What;
    }
}

TEST_F(TransferTest, WidthsAreCutAndPadded) {
    // A 30-wide source field into fields of 20 and 40.
    const std::string value = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    WriteBytes("W.SCR", ScreenFileText({{"SHORT:", 20, 3, 5, ""}, {"LONG:", 40, 4, 5, ""}}));
    WriteBytes("T.XFR", "W\nWIDE:,SHORT:\nWIDE:,LONG:\n");
    OpenSource("", "", {{"WIDE:", 30, 3, 5, ""}, {"OTHER:", 2, 4, 5, ""}});
    P->Fields.At(1).Value = value;
    Run(TransferCommand);
    EXPECT_EQ(ReadBytes("W.QBX"), value.substr(0, 20) + value + std::string(10, ' '));
}

TEST_F(TransferTest, HandWrittenTransferFileWithSubdirectoryAndUtf8) {
    std::filesystem::create_directory("sub");
    // A field named STRAßE: in code page 437; the TransferFile says it in UTF-8.
    WriteBytes("sub/ADDR.SCR", ScreenFileText({{"STRA\xE1" "E:", 10, 3, 5, ""}, {"ZIP:", 5, 4, 5, ""}}));
    WriteBytes("T.XFR", "SUB\\ADDR\nname:,stra\xC3\x9F" "e:\nzip:,zip:");  // LF only, no last line end
    OpenSource("", "");
    Run(TransferCommand);
    EXPECT_EQ(ReadBytes("sub/ADDR.QBX"), Pad("SMITH", 10) + "12345");
    EXPECT_EQ(Console->bells(), 0);
    EXPECT_EQ(Screen(23), Pad("name", 80));  // nothing to tell
}

TEST_F(TransferTest, IgnoredPairsAndUnknownCharactersAreToldOnThePromptRow) {
    WriteBytes("CUST.SCR", ScreenFileText(Cust));
    // Four pairs for three fields: the fourth, which would fill CITY, is not read.
    WriteBytes("T.XFR", "CUST\nNAME:,NAME:\nFAX:,NAME:\nFAX:,NAME:\nPHONE:,CITY:\n");
    OpenSource("", "");
    Run(TransferCommand);
    EXPECT_EQ(ReadBytes("CUST.QBX"), Pad("SMITH", 27));
    EXPECT_EQ(Screen(23), Pad("T.XFR: only the first 3 pairs used, one per field", 80));
    EXPECT_TRUE(Console->Finished());  // the note waits for no key

    WriteBytes("T.XFR", "CUST\nNAME:,NAME:\n\xE2\x82\xAC,\xE2\x82\xAC\n");
    OpenSource("", "");
    Run(TransferCommand);
    EXPECT_EQ(Screen(23), Pad("T.XFR: 2 characters not in code page 437 read as \"?\"", 80));
}

TEST_F(TransferTest, FileErrorsBeepAndOfferThePicker) {
    struct Case {
        const char* What;
        std::string ScreenFile;  // ZZ.SCR; empty: none
        std::string Records;     // ZZ.QBX as it stands
    } cases[] = {
        {"missing datafile", "", ""},
        {"broken ScreenFile", "3500,\"X\",1,1,2\r\n\"A:\",5,3,5,\"\"\r\n", "AAAAA"},
        {"field count 0", "0\r\n", ""},
        {"record length 0", ScreenFileText({{"A:", 0, 3, 5, ""}, {"B:", 0, 4, 5, ""}}), ""},
        {"RecordFile full", ScreenFileText({{"A:", 1, 3, 5, ""}}), std::string(MaxRecords, 'X')},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("ZZ.SCR");
        std::filesystem::remove("ZZ.QBX");
        if (!c.ScreenFile.empty()) WriteBytes("ZZ.SCR", c.ScreenFile);
        if (!c.Records.empty()) WriteBytes("ZZ.QBX", c.Records);
        WriteBytes("T.XFR", "ZZ\n");
        WriteBytes("CUST.SCR", ScreenFileText(Cust));
        std::filesystem::remove("CUST.QBX");
        OpenSource("", "{Enter}");  // the picker after the beep: CUST
        Run(TransferCommand);
        EXPECT_EQ(Console->bells(), 1) << c.What;
        EXPECT_TRUE(Console->Finished()) << c.What;
        EXPECT_EQ(ReadBytes("CUST.QBX"), SmithInCust) << c.What;
        // The broken target is left as it was.
        EXPECT_EQ(std::filesystem::exists("ZZ.QBX"), !c.Records.empty()) << c.What;
        if (!c.Records.empty()) {
            EXPECT_EQ(ReadBytes("ZZ.QBX"), c.Records) << c.What;
        }
    }
}

TEST_F(TransferTest, FailedWriteLeavesTheTargetAsItWasAndAsksAgain) {
    WriteBytes("CUST.SCR", ScreenFileText(Cust));
    WriteBytes("CUST.QBX", SmithInCust);
    // A failed write, then Esc at the picker ends the transfer.
    OpenSource("", "{Enter}{Esc}");
    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, false);
    Run(TransferSelectCommand);
    EXPECT_EQ(Console->bells(), 1);
    EXPECT_TRUE(Console->Finished());
    EXPECT_EQ(ReadBytes("CUST.QBX"), SmithInCust);
    EXPECT_EQ(P->Fields.At(1).Value, Pad("SMITH", 10));
}

TEST_F(TransferTest, EscAtThePickerTransfersNothing) {
    WriteBytes("CUST.SCR", ScreenFileText(Cust));
    OpenSource("", "{Esc}");
    EXPECT_EQ(Run(TransferSelectCommand), Next::Stay);
    EXPECT_FALSE(std::filesystem::exists("CUST.QBX"));
    EXPECT_EQ(Console->bells(), 0);
    EXPECT_TRUE(P->Transfer.TransferDir.empty());
}

TEST_F(TransferTest, RecordGoesIntoTheFirstEmptyPlaceOfTheTarget) {
    const std::string r1 = Pad("ONE", 27), r2 = Pad("TWO", 27);
    const std::string blank(27, ' '), nul(27, '\0');
    std::string mixed = blank;
    mixed[3] = '\0';
    struct Case {
        const char* What;
        std::string Before;
        int Number;
        std::string After;
    } cases[] = {
        {"empty", "", 1, SmithInCust},
        {"appended", r1 + r2, 3, r1 + r2 + SmithInCust},
        {"first of three trailing blank records", r1 + r2 + blank + mixed + nul, 3, r1 + r2 + SmithInCust},
        {"a blank record inside stays", r1 + blank + r2 + blank, 4, r1 + blank + r2 + SmithInCust},
        {"partial last record", r1 + r2 + "\x1A" "PART", 3, r1 + r2 + SmithInCust},
        {"shorter than one record", "PART", 1, SmithInCust},
        {"all blank", blank + blank, 1, SmithInCust},
    };
    for (const auto& c : cases) {
        WriteBytes("CUST.QBX", c.Before);
        EXPECT_EQ(AppendTransferRecord("CUST", SmithInCust), c.Number) << c.What;
        EXPECT_EQ(ReadBytes("CUST.QBX"), c.After) << c.What;
    }
    std::filesystem::remove("CUST.QBX");
    EXPECT_EQ(AppendTransferRecord("CUST", SmithInCust), 1);  // created when missing
    EXPECT_EQ(ReadBytes("CUST.QBX"), SmithInCust);
}

TEST_F(TransferTest, PartialLastRecordOfTheTargetIsCutNotShifted) {
    WriteBytes("CUST.SCR", ScreenFileText(Cust));
    const std::string r1 = Pad("ONE", 27);
    WriteBytes("CUST.QBX", r1 + "\x1A");
    OpenSource("", "{Enter}");
    Run(TransferSelectCommand);
    EXPECT_EQ(ReadBytes("CUST.QBX"), r1 + SmithInCust);
}

TEST_F(TransferTest, TransferIntoTheOpenDatafileShowsUpAtOnce) {
    const std::string r1 = Pad("ANN", 23), r2 = Pad("BOB", 23);
    const std::string smith = Pad("SMITH", 10) + Pad("12345", 5) + Pad("555-1234", 8);

    // From the new record: the copy is record 3, and the screen still shows
    // the unsaved new record, now numbered 4.
    OpenSource(r1 + r2, "{Enter}");  // the picker lists T alone
    Run(TransferSelectCommand);
    EXPECT_EQ(File(), r1 + r2 + smith);
    EXPECT_EQ(P->Records.NextRecordNumber, 4);
    EXPECT_EQ(P->Records.CurrentRecord, 4);
    EXPECT_EQ(TextAt(*P, 25, 73, 3), " 4 ");
    EXPECT_FALSE(P->Records.RecordClean);
    EXPECT_EQ(P->Fields.At(1).Value, Pad("SMITH", 10));
    EXPECT_EQ(GetRecord(*P, 3), smith);
    // Saving it afterwards adds a record instead of overwriting the copy.
    ASSERT_TRUE(SaveRecord(*P));
    EXPECT_EQ(File(), r1 + r2 + smith + smith);

    // From a stored record with unsaved edits: it stays the record on screen.
    OpenSource(r1 + r2, "{Enter}");
    P->Records.CurrentRecord = 1;
    P->Records.StoredRecord = r1;
    Run(TransferSelectCommand);
    EXPECT_EQ(File(), r1 + r2 + smith);
    EXPECT_EQ(P->Records.CurrentRecord, 1);
    EXPECT_EQ(P->Records.NextRecordNumber, 4);
    EXPECT_FALSE(P->Records.RecordClean);
    EXPECT_EQ(P->Fields.At(1).Value, Pad("SMITH", 10));
}

TEST_F(TransferTest, PickedDirectoryIsRememberedForTheNextPick) {
    std::filesystem::create_directory("SUB");
    WriteBytes("SUB/CUST.SCR", ScreenFileText(Cust));
    // Here the picker lists T, then ../ and SUB/: into SUB, then CUST.
    OpenSource("", "{Down}{Down}{Enter}{Enter}");
    Run(TransferSelectCommand);
    EXPECT_EQ(ReadBytes("SUB/CUST.QBX"), SmithInCust);
    EXPECT_EQ(std::filesystem::current_path(), Dir);

    // The next picker starts in SUB, where CUST comes first.
    std::vector<platform::ScriptStep> steps;
    platform::ScriptError err;
    ASSERT_TRUE(platform::ParseKeyScript("{Enter}", steps, err));
    Console->AddSteps(steps);
    Run(TransferSelectCommand);
    EXPECT_EQ(ReadBytes("SUB/CUST.QBX"), SmithInCust + SmithInCust);
    EXPECT_EQ(std::filesystem::current_path(), Dir);
    EXPECT_EQ(Console->bells(), 0);
}

}  // namespace
}  // namespace vora

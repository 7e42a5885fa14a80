/*
 * Checks phone dialling through a real terminal device: a pseudo-terminal takes the modem's place,
 * DialPhone opens it through the VORA_COM2 variable, and the test reads from the master side what
 * was sent. The fixture must set that variable before a test dials. Keys come from the script
 * given to Start, and AtWait runs its checks while the program waits for a key, which shows what
 * was sent before the user answered. The last test calls ParseLineSettings directly and needs no
 * terminal.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "entry/dialler.h"
#include "platform/serial.h"
#include "support/at_wait.h"
#include "ui/headless_fixture.h"

namespace vora {
namespace {

struct Field {
    const char* Label;
    const char* Value;
};

// FieldTable counts from 1 and the vector from 0, hence the minus 1 below. Width is taken from the
// value's length, so trailing blanks in a value count as part of the field.
void SetFields(Program& p, const std::vector<Field>& fields) {
    FieldTable& t = p.Fields;
    t.Resize(static_cast<int>(fields.size()));
    t.FieldCount = static_cast<int>(fields.size());
    for (int i = 1; i <= t.FieldCount; ++i) {
        FieldDef& f = t.At(i);
        f.Name = fields[static_cast<size_t>(i) - 1].Label;
        f.Value = fields[static_cast<size_t>(i) - 1].Value;
        f.Width = static_cast<int>(f.Value.size());
    }
}

// A pseudo-terminal standing in for the modem: COM2 is mapped to its slave side.
struct DiallerTest : testing::Headless {
    int Master = -1, Slave = -1;

    void SetUp() override {
        ASSERT_EQ(openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
        // The slave stays open in the test as well: on Linux the master reports a hang-up once the
        // last slave descriptor is closed, and the line settings can still be read through this
        // one after dialling.
        setenv("VORA_COM2", ttyname(Slave), 1);
    }
    void TearDown() override {
        unsetenv("VORA_COM2");
        close(Master);
        close(Slave);
    }
    // Everything the line has sent so far.
    std::string Received() {
        std::string bytes;
        char buf[256];
        pollfd pfd{Master, POLLIN, 0};
        // A timeout of 0 makes poll return at once when nothing is waiting, so read never blocks.
        // Reading also uses up the bytes: a second call returns just what was sent since the
        // first, which lets one terminal serve all rounds of a loop.
        while (poll(&pfd, 1, 0) > 0) {
            ssize_t n = read(Master, buf, sizeof buf);
            if (n <= 0) break;
            bytes.append(buf, static_cast<size_t>(n));
        }
        return bytes;
    }
};

TEST_F(DiallerTest, SendsPrefixNumberAndReset) {
    struct Case {
        std::vector<Field> Fields;
        int CurrentField;
        const char* Number;
    } cases[] = {
        {{{"Name:", "Smith     "}, {"Phone:", "555-1234  "}}, 1, "555-1234  "},  // trailing blanks go too
        {{{"Name:", "Smith"}, {"tel.:", "12"}, {"TEL:", "34"}}, 1, "12"},          // the first one, any case
        {{{"Name:", "Smith"}, {"Modem number:", "77"}}, 1, "77"},                  // the configured label
        {{{"Name:", "Smith"}, {"Tel :", "99"}}, 2, "99"},      // a blank before the colon is no phone label...
        {{{"Name:", "Smith"}, {"Tel :", "99"}}, 1, "Smith"},   // ...so the current field is dialled
    };
    for (const Case& c : cases) {
        Start("{Enter}");
        SetFields(*P, c.Fields);
        P->Entry.CurrentField = c.CurrentField;
        P->Settings.ComPort = "COM2:1200,N,8,1,DS,RS,CS,CD";
        P->Settings.DialPrefix = "ATDT";
        P->Settings.PhoneField = "Modem number:";
        DialPhone(*P);
        // The number is sent as the field holds it, so the first case gives "ATDT555-1234  ", CR
        // LF, then "ATZ", CR LF.
        EXPECT_EQ(Received(), std::string("ATDT") + c.Number + "\r\nATZ\r\n") << c.Number;
        EXPECT_EQ(P->Screen.Depth, 0);
    }
}

TEST_F(DiallerTest, WaitsForTheUserBeforeHangingUp) {
    Start("x");
    SetFields(*P, {{"Phone:", "5551234"}});
    P->Settings.ComPort = "COM2:2400,E,7,1,DS,RS,CS,CD";
    // At the first wait for a key the number is out but ATZ is not: the reset must follow the key,
    // or it would cut the call off before the user has picked up.
    testing::AtWait waiting(*Console, 1, [&] {
        EXPECT_NE(TextAt(*P, 11, 1, 80).find("Press any key after picking up phone"), std::string::npos);
        EXPECT_EQ(Received(), "ATDP5551234\r\n");
    });
    DialPhone(*P);
}

TEST_F(DiallerTest, LineParametersReachTheDevice) {
    Start("{Enter}");
    SetFields(*P, {{"Phone:", "1"}});
    // A pseudo-terminal always keeps 8 bits without parity, so those are not checked here.
    P->Settings.ComPort = "com2:2400,N,8,2,DS,RS,CS,CD";
    DialPhone(*P);
    termios t{};
    // Terminal settings belong to the device and not to a descriptor, so the test's own Slave
    // shows what DialPhone set through its own opening.
    ASSERT_EQ(tcgetattr(Slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B2400);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);  // CS alone: no CTS handshake
    EXPECT_TRUE(t.c_cflag & CLOCAL);
}

TEST_F(DiallerTest, LineFailureShowsModemAccessError) {
    const char* ports[] = {
        "COM3:1200,N,8,1,DS,RS,CS,CD",  // mapped to a missing device
        "COM2:1234,N,8,1,DS,RS,CS,CD",  // a speed the line cannot take
        "COM2:1200,N,8,1",              // DSR required, but the line cannot report it
    };
    setenv("VORA_COM3", "/nonexistent/ttyS9", 1);
    for (const char* port : ports) {
        Start("x");
        SetFields(*P, {{"Phone:", "5551234"}});
        P->Settings.ComPort = port;
        {
            // The inner block ends this AtWait before the next round calls Start again.
            testing::AtWait message(*Console, 1, [&] {
                EXPECT_NE(TextAt(*P, 11, 1, 80).find("Modem access error"), std::string::npos) << port;
            });
            DialPhone(*P);
        }
        // The failure has to come before the first byte is sent; a partly sent command would show
        // here.
        EXPECT_EQ(Received(), "") << port;
    }
    // TearDown clears just VORA_COM2, so this one must go here or it would stay set for later
    // tests in the process.
    unsetenv("VORA_COM3");
}

TEST(ParseLineSettings, ComPortTexts) {
    // Parts left out keep their defaults: "COM1:2400,,,,CS500,CD2000" still gives E, 7, 1 and a
    // DSR timeout of 1000. A bare CS, DS or CD means a timeout of 0, and RS sets SuppressRts. A
    // name that is no COM port gives port 0, and the 1200 after it is ignored, so Baud stays 300.
    struct Case {
        const char* Text;
        bool Ok;
        int Port, Baud;
        char Parity;
        int Data, Stop, Cts, Dsr, Cd;
        bool NoRts;
    } cases[] = {
        {"COM1:1200,N,8,1,DS,RS,CS,CD", true, 1, 1200, 'N', 8, 1, 0, 0, 0, true},
        {"COM4:9600,O,7,2", true, 4, 9600, 'O', 7, 2, 1000, 1000, 0, false},
        {"com2:", true, 2, 300, 'E', 7, 1, 1000, 1000, 0, false},            // DOS defaults
        {"COM1:2400,,,,CS500,CD2000", true, 1, 2400, 'E', 7, 1, 500, 1000, 2000, false},
        {"COM1:2400,X,8,1", false, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"COM1:2400,N,9,1", false, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"COM1:2400,N,8,1,ZZ", false, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"modem.log,1200", true, 0, 300, 'E', 7, 1, 1000, 1000, 0, false},   // a plain file
    };
    for (const Case& c : cases) {
        platform::LineSettings s;
        std::string error;
        ASSERT_EQ(platform::ParseLineSettings(c.Text, s, error), c.Ok) << c.Text;
        // The zeros in the refused rows are fillers; nothing is expected of the settings after a
        // failed parse.
        if (!c.Ok) continue;
        EXPECT_EQ(s.Port, c.Port) << c.Text;
        EXPECT_EQ(s.Baud, c.Baud) << c.Text;
        EXPECT_EQ(s.Parity, c.Parity) << c.Text;
        EXPECT_EQ(s.DataBits, c.Data) << c.Text;
        EXPECT_EQ(s.StopBits, c.Stop) << c.Text;
        EXPECT_EQ(s.CtsTimeoutMs, c.Cts) << c.Text;
        EXPECT_EQ(s.DsrTimeoutMs, c.Dsr) << c.Text;
        EXPECT_EQ(s.CdTimeoutMs, c.Cd) << c.Text;
        EXPECT_EQ(s.SuppressRts, c.NoRts) << c.Text;
    }
    platform::LineSettings s;
    std::string error;
    ASSERT_TRUE(platform::ParseLineSettings("modem.log,1200", s, error));
    EXPECT_EQ(s.Path, "modem.log");
}

}  // namespace
}  // namespace vora

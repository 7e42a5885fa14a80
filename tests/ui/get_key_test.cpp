#include <gtest/gtest.h>

#include "app/program.h"
#include "platform/headless_console.h"

namespace vora {
namespace {

struct GetKeyTest : ::testing::Test {
    std::unique_ptr<platform::HeadlessConsole> console;
    std::unique_ptr<Program> p;
    void Start(const std::string& script) {
        std::vector<platform::ScriptStep> steps;
        platform::ScriptError err;
        ASSERT_TRUE(platform::ParseKeyScript(script, steps, err));
        console = std::make_unique<platform::HeadlessConsole>(steps, nullptr, nullptr, false);
        p = std::make_unique<Program>(*console, platform::Clock(true, "1991-03-14T12:00:00"));
        console->SetClock(&p->clock);
        InitWindowing(*p);
    }
};

TEST_F(GetKeyTest, CharactersAndExtendedKeys) {
    Start("a{F1}");
    EXPECT_EQ(GetKey(*p), (KeyPair{97, 0}));
    EXPECT_EQ(GetKey(*p), (KeyPair{0, 59}));
    EXPECT_THROW(GetKey(*p), platform::ScriptEnded);
}

TEST_F(GetKeyTest, MouseMovementAndButtons) {
    // Mouse cells are 1-based in scripts; the reference point is row 11, column 41.
    Start("{Mouse 13 41 0}{Mouse 12 41 0}x{Mouse 11 41 3}{Mouse 11 43 0}{Mouse 9 41 1}");
    EXPECT_EQ(GetKey(*p), (KeyPair{0, key::Down}));  // two rows down
    EXPECT_EQ(GetKey(*p), (KeyPair{'x', 0}));        // one row does nothing
    EXPECT_EQ(GetKey(*p), (KeyPair{0, key::F10}));   // both buttons
    EXPECT_EQ(GetKey(*p), (KeyPair{0, key::Right}));
    EXPECT_EQ(GetKey(*p), (KeyPair{key::Enter, key::Up}));  // button and movement together
}

TEST_F(GetKeyTest, CtrlGWithoutMouseLeavesItOff) {
    Start("{C-G}");
    EXPECT_FALSE(p->keys.MouseOn);
    EXPECT_EQ(GetKey(*p), (KeyPair{7, 0}));
    EXPECT_FALSE(p->keys.MouseOn);
}

TEST_F(GetKeyTest, PendingKeyIsReturnedWithoutReading) {
    Start("");
    p->keys.PendingKey = true;
    p->keys.pending = {0, 60};
    EXPECT_EQ(GetKey(*p), (KeyPair{0, 60}));
    EXPECT_FALSE(p->keys.PendingKey);
}

TEST_F(GetKeyTest, ClockAppearsAfterASecondOfWaiting) {
    Start("a{Wait 1}b");
    SetTextAttr(*p, 0x1E);
    GetKey(*p);
    EXPECT_EQ(TextAt(*p, 25, 30, 22), std::string(22, ' '));
    GetKey(*p);
    EXPECT_EQ(TextAt(*p, 25, 30, 22), " 12:00 PM  03-14-1991 ");
    EXPECT_EQ(CellAt(*p, 25, 30).attr, 0x1E);
}

}  // namespace
}  // namespace vora

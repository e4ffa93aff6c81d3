/*
 * Tests the error module. raise and raiseBare report an error class with a source tag and a line,
 * and tryFrame runs a body inside a handler frame with a mask and a context text. A class in the
 * mask returns to the raiser, while a class outside it unwinds to the frame, which returns it. Any
 * error that no frame takes becomes a fatal report: "ERROR tag:line", then the frames' contexts
 * and the message. captureFatal collects that report instead of ending the process. At most five
 * frames may be open, and any exception leaving a frame must close it.
 */
#include "core/error.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <stdexcept>
#include <string>

#include "support/fatal.h"

namespace qm {
namespace {

// Two different tags, so a report naming two locations shows which part came from where.
constexpr SourceTag kSourceTag = "0123456789ABCDE";
constexpr SourceTag kOtherTag = "FEDCBA987654321";

// Error state is reset before and after each test so none leaks into the next.
class ErrorTest : public ::testing::Test {
  protected:
    void SetUp() override { test::resetErrorState(); }
    void TearDown() override { test::resetErrorState(); }
};

TEST_F(ErrorTest, FatalWithoutFrameAndWithoutMessagePrintsOnlyTheLocation) {
    auto report = test::captureFatal([] { raiseBare(ERROR_FATAL, kSourceTag, 42); });
    ASSERT_TRUE(report);
    // No frame, no message: the report is the location line alone.
    EXPECT_EQ(*report, "ERROR 0123456789ABCDE:42\n");
}

// With no frame open, any non-zero class is fatal; the message is formatted printf-style, "bad %s"
// with "value" giving "bad value".
TEST_F(ErrorTest, RecoverableOrWarningWithoutFrameIsFatal) {
    for (int cls : {ERROR_FATAL, ERROR_RECOVERABLE, ERROR_WARNING}) {
        auto report = test::captureFatal([cls] { raise(cls, kSourceTag, 7, "bad %s", "value"); });
        ASSERT_TRUE(report) << cls;
        EXPECT_EQ(*report, "ERROR 0123456789ABCDE:7\nbad value\n") << cls;
    }
}

// Class 0 is not an error at all: nothing is reported and control returns.
TEST_F(ErrorTest, ClassZeroDoesNothing) {
    auto report = test::captureFatal([] { raise(0, kSourceTag, 1, "ignored"); });
    EXPECT_FALSE(report);
}

TEST_F(ErrorTest, ContextsOfThreeFramesRunTogetherBeforeTheMessage) {
    auto report = test::captureFatal([] {
        tryFrame(0, "a.txt,3: ", [] {
            tryFrame(0, "", [] {
                tryFrame(0, "Control X: ", [] { raise(ERROR_FATAL, kSourceTag, 9, "boom"); });
            });
        });
    });
    ASSERT_TRUE(report);
    // Contexts run outermost first with nothing between them; the empty one adds nothing.
    EXPECT_EQ(*report, "ERROR 0123456789ABCDE:9\na.txt,3: Control X: boom\n");
}

TEST_F(ErrorTest, FatalWithoutMessageInsideFrameSaysNoFurtherExplanation) {
    auto report = test::captureFatal(
        [] { tryFrame(0, "f.txt,1: GROUP: ", [] { raiseBare(ERROR_FATAL, kSourceTag, 5); }); });
    ASSERT_TRUE(report);
    // A frame with a context but no message gets a placeholder after the context.
    EXPECT_EQ(*report, "ERROR 0123456789ABCDE:5\nf.txt,1: GROUP: (No further explanation)\n");
}

TEST_F(ErrorTest, FatalWithoutMessageInsideFrameWithoutContextPrintsOnlyTheLocation) {
    auto report = test::captureFatal(
        [] { tryFrame(0, nullptr, [] { raiseBare(ERROR_FATAL, kSourceTag, 5); }); });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, "ERROR 0123456789ABCDE:5\n");
}

TEST_F(ErrorTest, WarningSuppressedByMaskReturnsToTheRaiser) {
    bool continued = false;
    // The mask contains the warning's class, so raise returns and the body goes on; a body that
    // completes makes tryFrame return 0.
    int cls = tryFrame(ERROR_WARNING, nullptr, [&] {
        raise(ERROR_WARNING, kSourceTag, 3, "Overwriting existing value");
        continued = true;
    });
    EXPECT_EQ(cls, 0);
    EXPECT_TRUE(continued);
    EXPECT_EQ(frameDepth(), 0);
}

TEST_F(ErrorTest, RecoverableErrorUnwindsToTheFrameWithItsClassAndMessage) {
    bool continued = false;
    // The recoverable class is not in the mask, so the raise leaves the body and tryFrame returns
    // that class.
    int cls = tryFrame(ERROR_WARNING, nullptr, [&] {
        raise(ERROR_RECOVERABLE, kSourceTag, 3, "Missing %s", "property");
        continued = true;
    });
    EXPECT_EQ(cls, ERROR_RECOVERABLE);
    EXPECT_FALSE(continued);
    // The formatted message stays readable after the frame has closed.
    EXPECT_STREQ(latestMessage(), "Missing property");
    EXPECT_EQ(frameDepth(), 0);
}

TEST_F(ErrorTest, UnhandledWarningIsReportedFromTheFrame) {
    unsigned frameLine = 0;
    auto report = test::captureFatal([&] {
        // Mask 0 takes nothing, so the warning unwinds to this frame with its class and message.
        int cls = tryFrame(0, "g.txt,2: ", [] {
            raise(ERROR_WARNING, kOtherTag, 11, "Overwriting existing value");
        });
        // FRAME_FATAL sits on the next line, and the report names that line.
        frameLine = __LINE__ + 1;
        // The warning's class lacks the ERROR_RECOVERABLE bit, so the frame itself reports
        // fatally.
        if (!(cls & ERROR_RECOVERABLE)) FRAME_FATAL();
    });
    ASSERT_TRUE(report);
    // Frame location first, then the raise's location after "|", then context and message.
    EXPECT_EQ(*report, "ERROR 0123456789ABCDE:" + std::to_string(frameLine) +
                           "|FEDCBA987654321:11\ng.txt,2: Overwriting existing value\n");
}

TEST_F(ErrorTest, ReraiseWithTheLatestMessageKeepsItsText) {
    auto report = test::captureFatal([] {
        int cls =
            tryFrame(0, nullptr, [] { raise(ERROR_RECOVERABLE, kSourceTag, 1, "inner text"); });
        ASSERT_EQ(cls, ERROR_RECOVERABLE);
        // The latest message can be fed into a new raise after its frame has returned.
        raise(ERROR_FATAL, kSourceTag, 2, "%s,%d: %s: %s", "m.txt", 4, "GROUP", latestMessage());
    });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, "ERROR 0123456789ABCDE:2\nm.txt,4: GROUP: inner text\n");
}

// Six nested frames are one more than allowed, so opening the sixth is fatal.
TEST_F(ErrorTest, SixthFrameIsAHandlerContextError) {
    auto report = test::captureFatal([] {
        tryFrame(0, nullptr, [] {
            tryFrame(0, nullptr, [] {
                tryFrame(0, nullptr, [] {
                    tryFrame(0, nullptr,
                             [] { tryFrame(0, nullptr, [] { tryFrame(0, nullptr, [] {}); }); });
                });
            });
        });
    });
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("\nHandler context error\n"), std::string::npos) << *report;
}

// Five frames open fine, and each closes on return.
TEST_F(ErrorTest, FiveFramesAreAllowedAndTheDepthIsRestored) {
    int depthInside = 0;
    tryFrame(0, nullptr, [&] {
        tryFrame(0, nullptr, [&] {
            tryFrame(0, nullptr, [&] {
                tryFrame(0, nullptr,
                         [&] { tryFrame(0, nullptr, [&] { depthInside = frameDepth(); }); });
            });
        });
    });
    EXPECT_EQ(depthInside, 5);
    EXPECT_EQ(frameDepth(), 0);
}

TEST_F(ErrorTest, MessagesAreCutAt511Characters) {
    std::string longText(600, 'x');
    auto report =
        test::captureFatal([&] { raise(ERROR_FATAL, kSourceTag, 1, "%s", longText.c_str()); });
    ASSERT_TRUE(report);
    // 600 characters are cut to 511.
    EXPECT_EQ(*report, "ERROR 0123456789ABCDE:1\n" + std::string(511, 'x') + "\n");
}

TEST_F(ErrorTest, ExitHookRunsBeforeTheProcessEnds) {
    static int hookRuns;
    hookRuns = 0;
    // The hook is a plain function, so its counter must be static.
    setExitHook([] { ++hookRuns; });
    auto report = test::captureFatal([] { raise(ERROR_FATAL, kSourceTag, 1, "x"); });
    EXPECT_TRUE(report);
    // The hook ran exactly once before the fatal report ended the run.
    EXPECT_EQ(hookRuns, 1);
}

// A Lua error (LuaJIT unwinds with C++-compatible exceptions) and any other exception
// that passes through open frames must close them: the depth is back where it started.
class FrameLeakTest : public ErrorTest {
  protected:
    void SetUp() override {
        ErrorTest::SetUp();
        L = luaL_newstate();
    }
    void TearDown() override {
        lua_close(L);
        ErrorTest::TearDown();
    }
    // Calls fn protected inside one frame of our own: the pcall's status, and the depth
    // right after it.
    void pcallInsideFrame(lua_CFunction fn, int& status, int& depthAfterCall) {
        // One frame with mask 0 and context "outer: "; the body calls fn under lua_pcall and notes
        // the depth right after it returns. Nothing should reach the frame, so it returns 0.
        int cls = tryFrame(0, "outer: ", [&] {
            lua_pushcfunction(L, fn);
            status = lua_pcall(L, 0, 0, 0);
            depthAfterCall = frameDepth();
        });
        EXPECT_EQ(cls, 0);
    }
    lua_State* L = nullptr;
};

TEST_F(FrameLeakTest, LuaErrorPassingThroughTwoFramesClosesBoth) {
    int status = -1;
    int depthAfterCall = -1;
    pcallInsideFrame(
        [](lua_State* L) {
            // The Lua error leaves both inner frames without either returning.
            tryFrame(0, nullptr, [L] { tryFrame(0, nullptr, [L] { luaL_error(L, "passing"); }); });
            return 0;
        },
        status, depthAfterCall);
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "passing");
    // Only the outer frame is still open once the pcall returns.
    EXPECT_EQ(depthAfterCall, 1);
    EXPECT_EQ(frameDepth(), 0);
}

TEST_F(FrameLeakTest, ForeignExceptionPassingThroughFramesClosesThem) {
    int depthInside = 0;
    // The foreign exception is not turned into a class; it leaves both frames and reaches the
    // caller.
    EXPECT_THROW(tryFrame(0, "a: ",
                          [&] {
                              tryFrame(ERROR_WARNING, "b: ", [&] {
                                  depthInside = frameDepth();
                                  throw std::runtime_error("foreign");
                              });
                          }),
                 std::runtime_error);
    // Both frames were open at the throw, and both closed as it passed.
    EXPECT_EQ(depthInside, 2);
    EXPECT_EQ(frameDepth(), 0);
}

TEST_F(FrameLeakTest, FramesOpenedAfterALeftFrameStartFromTheRestoredDepth) {
    EXPECT_THROW(tryFrame(0, nullptr, [] { throw std::runtime_error("foreign"); }),
                 std::runtime_error);
    int depthInside = 0;
    // A frame opened after a throw counts from the restored depth, so it sees 1 and catches its
    // own raise normally.
    int cls = tryFrame(0, "next: ", [&] {
        depthInside = frameDepth();
        raise(ERROR_RECOVERABLE, kSourceTag, 4, "caught here");
    });
    EXPECT_EQ(cls, ERROR_RECOVERABLE);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(frameDepth(), 0);
}

// A raise with no frame of its own inside a lua_pcall: the pcall stops the unwind meant for
// the frame outside it. The frame is closed once, and its work going on past the raise is
// reported from the frame with the raise's message.
TEST_F(FrameLeakTest, UnwindStoppedByAPcallIsReportedFromTheFrameAndClosesItOnce) {
    // The unwind aimed at the frame is stopped by the pcall, so the pcall reports a run error and
    // the body goes on past the raise.
    int status = -1;
    int depthAfterCall = -1;
    auto report = test::captureFatal([&] {
        pcallInsideFrame(
            [](lua_State*) {
                raise(ERROR_RECOVERABLE, kOtherTag, 8, "lost on the way");
                return 0;
            },
            status, depthAfterCall);
    });
    ASSERT_TRUE(report);
    EXPECT_EQ(status, LUA_ERRRUN);
    // The frame was closed during the stopped unwind, so it is already gone when the pcall
    // returns, and it is not closed twice.
    EXPECT_EQ(depthAfterCall, 0);
    EXPECT_EQ(frameDepth(), 0);
    // The report starts at its beginning and names both the frame and the raise, with the context
    // and the raise's message.
    EXPECT_EQ(report->rfind("ERROR ", 0), 0u) << *report;
    EXPECT_NE(report->find("|FEDCBA987654321:8\nouter: lost on the way\n"), std::string::npos)
        << *report;
}

TEST(ErrorDeathTest, DefaultTerminatorExitsWithStatusOne) {
    // Inside the death test no capture is set up, so the default terminator prints the report and
    // exits with status 1.
    EXPECT_EXIT(
        {
            test::resetErrorState();
            tryFrame(0, "ctx: ", [] { raise(ERROR_FATAL, kSourceTag, 3, "dying"); });
        },
        ::testing::ExitedWithCode(1), "ERROR 0123456789ABCDE:3\nctx: dying\n");
}

} // namespace
} // namespace qm

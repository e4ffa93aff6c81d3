// The script elements of texts, through handles pushed as globals.
#include "text/text_lua.h"

#include <lua.hpp>

#include "text/text_fixture.h"

namespace qm::test {
namespace {

// Each test gets a fresh text holding "abc". Its buffer handle is bound to the Lua global buf and
// its appearance handle to app, so test scripts reach both by name.
class TextLuaTest : public TextTest {
  protected:
    // The base set-up runs before the text is made, and each handle is stored as a global right
    // after it is pushed.
    void SetUp() override {
        TextTest::SetUp();
        text = makeText("abc", 100);
        pushTextBuffer(L, text->buffer);
        lua_setglobal(L, "buf");
        pushTextAppearance(L, text->appearance);
        lua_setglobal(L, "app");
    }
    // The handles are staled while the text still exists and before it is freed, so a handle still
    // held by the Lua state reports a stale error instead of reaching the released text; the base
    // tear-down runs last.
    void TearDown() override {
        staleTextBufferHandle(L, text->buffer);
        staleTextAppearanceHandles(L, text->appearance);
        text.reset();
        TextTest::TearDown();
    }
    // "ok", or the error of the statement without Lua's position.
    std::string attempt(const std::string& statement) {
        // The statement becomes the body of a function run under pcall, so a Lua error sets ok to
        // false and err to its message instead of failing run; for example,
        // attempt("buf:Delete(0)") gives the nonpositive-count message.
        run("ok, err = pcall(function() " + statement + " end)");
        // global returns values as text, so the boolean true is compared as the string "true".
        if (global("ok") == "true") return "ok";
        return error("err");
    }

    // Owned by the fixture and reset in TearDown only after its handles are staled.
    std::unique_ptr<OwnedText> text;
};

TEST_F(TextLuaTest, BufferFields) {
    run("s, i, ro, t = buf.string, buf.cursorIndex, buf.readOnly, EType(buf)");
    EXPECT_EQ(global("s"), "abc");
    // "abc" has three glyphs and the cursor reads 4, the position after the last one.
    EXPECT_EQ(global("i"), "4");
    EXPECT_EQ(global("ro"), "false");
    EXPECT_EQ(global("t"), "text buffer");
    // Inserting "xy" before the third glyph gives "abxyc", and the cursor moves past the insert,
    // from 3 to 5.
    run("buf.cursorIndex = 3 buf:Insert('xy') s, i = buf.string, buf.cursorIndex");
    EXPECT_EQ(global("s"), "abxyc");
    EXPECT_EQ(global("i"), "5");
    // Delete(2) at index 2 removes the b and c after the cursor and leaves the cursor where it
    // was.
    run("buf.string = 'abcd' buf.cursorIndex = 2 buf:Delete(2) s, i = buf.string, buf.cursorIndex");
    EXPECT_EQ(global("s"), "ad");
    EXPECT_EQ(global("i"), "2");
    // The number 1 is accepted for readOnly and reads back as the boolean true.
    run("buf.readOnly = 1 ro = buf.readOnly buf.placeholder = 'p' p = buf.placeholder");
    EXPECT_EQ(global("ro"), "true");
    EXPECT_EQ(global("p"), "p");
    run("w, h = buf.width, buf.height");
    EXPECT_EQ(global("w"), "16");
    EXPECT_EQ(global("h"), "8");
}

TEST_F(TextLuaTest, BufferErrors) {
    // Errors about a field name point at argument #2, the key, of __newindex or __index; width can
    // be read but not written, so writing it fails the same way as an unknown name.
    EXPECT_EQ(attempt("buf:Delete(0)"),
              "bad argument #1 to 'Delete' (Cannot delete nonpositive number of characters)");
    EXPECT_EQ(attempt("buf.width = 3"), "bad argument #2 to '__newindex' (Invalid index)");
    EXPECT_EQ(attempt("local x = buf.nothing"), "bad argument #2 to '__index' (Invalid index)");
    // Once the buffer is staled, any field access fails on argument #1, the handle itself;
    // TearDown stales the same buffer again afterwards.
    staleTextBufferHandle(L, text->buffer);
    EXPECT_EQ(attempt("local x = buf.string"), "bad argument #1 to '__index' (Stale text buffer)");
}

// Numbers far outside what a cursor or a count can be land on the nearer end of the
// range: a cursor index before the first glyph or after the last, a count of the whole rest.
TEST_F(TextLuaTest, BufferNumbersBeyondTheRangeClamp) {
    // Each case sets the cursor of "abcd" from a Lua expression, reads it back and inserts an x
    // there. Huge and infinite values end up at 1 or 5, 2.7 reads 2 so the x lands after a, and
    // the table records 5 for -1.5 and for 0/0.
    const struct {
        const char* index;
        const char* read;     // cursorIndex read back from "abcd"
        const char* inserted; // the text after Insert('x') there
    } cursors[] = {
        {"2^31 - 1", "5", "abcdx"}, {"-2^31", "1", "xabcd"},    {"2^40", "5", "abcdx"},
        {"-2^40", "1", "xabcd"},    {"2^40 + 3", "5", "abcdx"}, {"1e300", "5", "abcdx"},
        {"-1e300", "1", "xabcd"},   {"1/0", "5", "abcdx"},      {"-1/0", "1", "xabcd"},
        {"0/0", "5", "abcdx"},      {"2.7", "2", "axbcd"},      {"-1.5", "5", "abcdx"},
    };
    // Every case rewrites the string to "abcd" first, so no case depends on what the one before
    // left; the index text is spliced into the script, so Lua itself evaluates 2^40 or 1/0.
    for (const auto& c : cursors) {
        run((std::string("buf.string = 'abcd' buf.cursorIndex = ") + c.index +
             " i = buf.cursorIndex buf:Insert('x') s = buf.string")
                .c_str());
        EXPECT_EQ(global("i"), c.read) << c.index;
        EXPECT_EQ(global("s"), c.inserted) << c.index;
    }
    const std::string nonpositive =
        "bad argument #1 to 'Delete' (Cannot delete nonpositive number of characters)";
    // With the cursor at 2, before b, any count reaching past the end deletes b, c and d and
    // leaves "a". A count of 1.9 removes one glyph, leaving "acd", while 0.5, NaN and negative
    // counts are refused as nonpositive.
    const struct {
        const char* count;
        std::string result; // the text left of "abcd" after Delete with the cursor before b
    } deletions[] = {
        {"2^31 - 1", "a"},    {"2^40", "a"},          {"1e300", "a"},         {"1/0", "a"},
        {"1.9", "acd"},       {"-2^31", nonpositive}, {"-2^40", nonpositive}, {"-1/0", nonpositive},
        {"0/0", nonpositive}, {"0.5", nonpositive},
    };
    for (const auto& d : deletions) {
        run("buf.string = 'abcd' buf.cursorIndex = 2");
        // Each deletion runs under pcall, so a refused count yields its message instead of failing
        // the test.
        std::string outcome = attempt(std::string("buf:Delete(") + d.count + ")");
        // On success the outcome becomes the buffer's text as seen from C++, so one column holds
        // both resulting texts and error messages.
        if (outcome == "ok") outcome = text->buffer.text;
        EXPECT_EQ(outcome, d.result) << d.count;
    }
}

// Written values are read back through the same handle. lineHeight 9.7 reads 9, the colour name
// RED reads as its components "(255,0,0)", and the margin is only checked for being set.
TEST_F(TextLuaTest, AppearanceFields) {
    run("app.font = 'B12' app.alignment = 'CENTER' app.wrap = 'WORDS' app.lineHeight = 9.7 "
        "app.activeColor = 'RED' app.margin = '2 PIXELS' "
        "f, a, w, lh, c, m = app.font, app.alignment, app.wrap, app.lineHeight, app.activeColor, "
        "tostring(app.margin ~= nil)");
    EXPECT_EQ(global("f"), "B12");
    EXPECT_EQ(global("a"), "CENTER");
    EXPECT_EQ(global("w"), "WORDS");
    EXPECT_EQ(global("lh"), "9");
    EXPECT_EQ(global("c"), "(255,0,0)");
    EXPECT_EQ(global("m"), "true");
    // An explicit alignment sets its priority to PRIORITY_EXPLICIT; writing nil below returns it
    // to PRIORITY_UNSET, and alignment then reads nil.
    EXPECT_EQ(text->appearance.alignmentPriority, PRIORITY_EXPLICIT);
    EXPECT_EQ(text->appearance.margin.pixels, 2);
    // The test expects the 2-pixel margin to show in the horizontal position as well.
    EXPECT_EQ(text->appearance.position.x.pixels, 2);
    run("app.alignment = nil a = app.alignment");
    EXPECT_EQ(global("a"), "nil");
    EXPECT_EQ(text->appearance.alignmentPriority, PRIORITY_UNSET);
}

// Value errors from appearance setters point at argument #3, the assigned value, with '?' as the
// function. Unknown or unwritable names fail on argument #2 of __newindex or __index, and cursor
// can be read as a field but not assigned.
TEST_F(TextLuaTest, AppearanceErrors) {
    struct {
        const char* statement;
        const char* message;
    } const cases[] = {
        {"app.alignment = 'MIDDLE'", "bad argument #3 to '?' (Invalid alignment)"},
        {"app.alignment = 4", "bad argument #3 to '?' (nil or string expected, got number)"},
        {"app.wrap = 'SOME'", "bad argument #3 to '?' (Invalid wrap value)"},
        {"app.font = {}", "bad argument #3 to '?' (nil or string expected, got table)"},
        {"app.lineHeight = 0", "bad argument #3 to '?' (Line height not positive)"},
        {"app.lineHeight = 'x'", "bad argument #3 to '?' (nil or number expected, got string)"},
        {"app.cursor = 1", "bad argument #2 to '__newindex' (Invalid index)"},
        {"local x = app.other", "bad argument #2 to '__index' (Invalid index)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attempt(c.statement), c.message) << c.statement;
}

// A change through the appearance, through its cursor and through its region container each calls
// the owner's onChange hook once, so three statements give three calls.
TEST_F(TextLuaTest, ChangesReachTheOwnersHook) {
    int calls = 0;
    // owner is handed back to the hook as a void pointer; here it points at the local counter,
    // which outlives the run.
    text->appearance.owner = &calls;
    text->appearance.onChange = [](TextAppearance&, void* owner) { ++*static_cast<int*>(owner); };
    run("app.wrap = 'LINES' app.cursor.type = 'BLOCK' app.regions.R = {RANGE = '[1,2)'}");
    EXPECT_EQ(calls, 3);
}

TEST_F(TextLuaTest, CursorAppearance) {
    // rawequal shows that reading app.cursor twice yields the same Lua value, not a new handle
    // each time. blink is two integers in the format "i i", at least one of them positive and none
    // negative.
    run("c = app.cursor same = rawequal(c, app.cursor) c.type = 'BLOCK' c.blink = '30 30' "
        "c.color = '(1,2,3)' t, b, col = c.type, c.blink, c.color");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("t"), "BLOCK");
    EXPECT_EQ(global("b"), "30 30");
    EXPECT_EQ(global("col"), "(1,2,3)");
    struct {
        const char* statement;
        const char* message;
    } const cases[] = {
        {"app.cursor.type = 'BAR'", "bad argument #3 to '?' (Invalid cursor type)"},
        {"app.cursor.blink = '0 0'",
         "bad argument #3 to '?' (Cursor blink spec must contain at least one positive integer)"},
        {"app.cursor.blink = '-1 3'",
         "bad argument #3 to '?' (Cursor blink cannot contain negative integers)"},
        {"app.cursor.blink = 'x'",
         "bad argument #3 to '?' (String \"x\" failed to be interpreted in format \"i i\")"},
        {"app.cursor.size = 1", "bad argument #2 to '__newindex' (Invalid index)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attempt(c.statement), c.message) << c.statement;
    // Assigning nil clears the blink, which then reads back as nil.
    run("app.cursor.blink = nil b = app.cursor.blink");
    EXPECT_EQ(global("b"), "nil");
}

TEST_F(TextLuaTest, RegionContainer) {
    // Region tables use upper-case keys such as RANGE and ACTIVE_COLOR, while region handles
    // expose camelCase fields; an unset font reads nil.
    run("r = app.regions r.HI = {RANGE = '[2,4)', ACTIVE_COLOR = 'GREEN', OFFSET = '(1,2)'} "
        "h = r.HI same = rawequal(h, r.HI) range, col, off, f = h.range, h.activeColor, h.offset, "
        "h.font");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("range"), "[2,4)");
    EXPECT_EQ(global("col"), "(0,255,0)");
    EXPECT_EQ(global("off"), "(1,2)");
    EXPECT_EQ(global("f"), "nil");
    // r.LO = r.HI copies the region rather than sharing it: changing LO's range to [1,2) leaves HI
    // at [2,4), as the listing shows.
    run("r.LO = r.HI r.LO.range = '[1,2)' names = '' for k, v in pairs(r) do names = names .. k "
        ".. v.range .. ';' end");
    EXPECT_EQ(global("names"), "LO[1,2);HI[2,4);");
    // After layout, the second glyph b (index 1 here, 2 in the one-based range [2,4)) belongs to
    // HI.
    layoutText(text->layout);
    EXPECT_EQ(text->layout.glyphs[1].region, &findRegion(text->appearance.regions, "HI")->region);
    // Assigning nil removes HI, and the handle kept in old goes stale.
    run("old = r.HI r.HI = nil gone = r.HI");
    EXPECT_EQ(global("gone"), "nil");
    EXPECT_EQ(attempt("local x = old.range"), "bad argument #1 to '__index' (Stale text region)");
    // Assigning a stale handle fails with a bare message without the "bad argument" prefix, as do
    // the reversed range [3,1) and the unknown key below.
    EXPECT_EQ(attempt("r.X = old"), "Stale text region");
    EXPECT_EQ(attempt("r.X = 5"),
              "bad argument #3 to '__newindex' (table, text region, or nil  expected, got number)");
    EXPECT_EQ(attempt("r.X = {RANGE = '[3,1)'}"), "Invalid region range");
    EXPECT_EQ(attempt("r.X = {COLOUR = 'RED'}"), "Failed to interpret COLOUR as Color name");
}

// '[0,2)' is refused as a range while '[1,2)' is accepted, text not matching "[i,i)" fails to
// parse, and an unknown colour name is refused.
TEST_F(TextLuaTest, RegionFieldErrors) {
    run("app.regions.R = {RANGE = '[1,2)'} h = app.regions.R");
    struct {
        const char* statement;
        const char* message;
    } const cases[] = {
        {"h.range = '[0,2)'", "bad argument #3 to '?' (Invalid region range)"},
        {"h.range = '1,2'",
         "bad argument #3 to '?' (String \"1,2\" failed to be interpreted in format \"[i,i)\")"},
        {"h.font = 3", "bad argument #3 to '?' (string or nil expected, got number)"},
        {"h.activeBgColor = 'PINK'", "bad argument #3 to '?' (color string expected, got string)"},
        {"h.other = 'x'", "bad argument #2 to '__newindex' (Invalid index)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attempt(c.statement), c.message) << c.statement;
    // Clearing with nil differs by field: the range then reads nil, while the offset reads
    // "(0,0)".
    run("h.range = nil h.offset = nil r, o = h.range, h.offset");
    EXPECT_EQ(global("r"), "nil");
    EXPECT_EQ(global("o"), "(0,0)");
}

// Staling the appearance also stales every handle reached through it: the cursor, the region
// container and the region. Each error names its own kind of handle.
TEST_F(TextLuaTest, HandlesGoStaleWithTheirOwner) {
    run("app.regions.R = {RANGE = '[1,2)'} c, r, h = app.cursor, app.regions, app.regions.R");
    staleTextAppearanceHandles(L, text->appearance);
    struct {
        const char* statement;
        const char* message;
    } const cases[] = {
        {"local x = app.font", "bad argument #1 to '__index' (Stale text appearance)"},
        {"local x = c.type", "bad argument #1 to '__index' (Stale cursor appearance)"},
        {"local x = r.R", "bad argument #1 to '__index' (Stale text region container)"},
        {"local x = h.range", "bad argument #1 to '__index' (Stale text region)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attempt(c.statement), c.message) << c.statement;
}

// position reads nil while positionIsDefault holds; writing a pair clears the flag, and writing
// nil sets it again.
TEST_F(TextLuaTest, PositionReadsAndWrites) {
    run("p = app.position");
    EXPECT_EQ(global("p"), "nil");
    run("app.position = '(3 PIXELS,4 PIXELS)' p = app.position");
    EXPECT_FALSE(text->appearance.positionIsDefault);
    EXPECT_EQ(text->appearance.position.y.pixels, 4);
    run("app.position = nil");
    EXPECT_TRUE(text->appearance.positionIsDefault);
}

} // namespace
} // namespace qm::test

/*
 * Drives viewport values from Lua. The fixture publishes one full rectangle through three handles
 * (whole, corner and size), a second rectangle that allows omitted corners, a position and a
 * length. All of these handles report writes to one Owner. Tests run snippets and read values back
 * through tostring. They check the error text of rejected writes, that those writes leave the C
 * values untouched, and how many change notices were sent. Handles are released while the Lua
 * state is still open; the rectangles, the screen and the scratch buffers are torn down after it
 * closes.
 */
#include "gfx/viewport_lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/text_buffer.h"
#include "gfx/viewport_fixture.h"
#include "script/lua_fixture.h"

namespace {

// Registers the four viewport element types with the Lua setup plan, so their metatables exist
// before any handle is pushed.
const qm::LuaSetupItem kViewportItems[] = {
    {&qm::kViewportLengthType, nullptr},
    {&qm::kViewportPositionType, nullptr},
    {&qm::kViewportDimensionType, nullptr},
    {&qm::kViewportRectangleType, nullptr},
};

// An owner as elements are: its data, the handles it caches and how often it was told of
// a change.
struct Owner {
    // Counts notices from noteChange; tests compare it to the number of successful writes.
    int changes = 0;
    // One reference per published handle; releasing a reference turns every Lua handle onto that
    // value stale.
    qm::ViewportHandleRef rectRef, cornerRef, sizeRef, openRef, positionRef, lengthRef;
};

// Change callback passed to every pushViewportHandle call, with userData pointing at the fixture's
// owner_.
void noteChange(lua_State*, void* userData) {
    ++static_cast<Owner*>(userData)->changes;
}

class ViewportScript : public qm::test::LuaTest {
  protected:
    const qm::LuaSetupPlan& plan() override {
        static const qm::LuaSetupPlan viewportPlan{.elementTypes = kViewportItems};
        return viewportPlan;
    }

    // The screen geometry is installed before the Lua state starts, so resolution inside scripts
    // sees 768 x 672 at scale 3.
    void SetUp() override {
        screen_ = std::make_unique<qm::test::ScreenSetup>();
        LuaTest::SetUp();
        rect_ = qm::viewportRectangleCreate(false, false, nullptr);
        // rect_ is the full rectangle whose text is kFull; most tests check that it is unchanged
        // or changed as expected.
        qm::resetRectangleFull(*rect_);
        // open_ allows omitted lengths, so its corners may stay blank or be filled from a parent.
        open_ = qm::viewportRectangleCreate(false, true, nullptr);
        qm::parseViewportPosition(position_, "(1 TILE,2 TILES)");
        // Resolves to 3 * 48 - 2 * 3 = 138 pixels at scale 3, as TextFormsAndFields reads back.
        qm::parseViewportLength("3 TILES - 2 PIXELS", length_, qm::AXIS_HORIZONTAL, false, false);
        publish("rect", owner_.rectRef, qm::VIEWPORT_RECTANGLE, rect_);
        // corner and size view the same rect_ as rect, so writes through them move or resize that
        // rectangle.
        publish("corner", owner_.cornerRef, qm::VIEWPORT_RECT_POSITION, rect_);
        publish("size", owner_.sizeRef, qm::VIEWPORT_DIMENSION, rect_);
        publish("open", owner_.openRef, qm::VIEWPORT_RECTANGLE, open_);
        publish("pos", owner_.positionRef, qm::VIEWPORT_POSITION, &position_);
        publish("len", owner_.lengthRef, qm::VIEWPORT_LENGTH, &length_);
        registerFunction("assign", [](lua_State* L) {
            // Copies argument 2 into the composite value behind argument 1; argument 2 may also be
            // a string.
            qm::assignComposite(L, 1, 2);
            return 0;
        });
        registerFunction("assignLength", [](lua_State* L) {
            auto* self = static_cast<ViewportScript*>(lua_touserdata(L, lua_upvalueindex(1)));
            // Writes into field_ on the vertical axis. Infinite lengths are refused, so the axis
            // of the source value is not carried over.
            qm::assignLength(L, 1, self->field_, qm::AXIS_VERTICAL, false);
            return 0;
        });
        registerFunction("releaseRect", [](lua_State* L) {
            auto* self = static_cast<ViewportScript*>(lua_touserdata(L, lua_upvalueindex(1)));
            // Drops all three handles onto rect_ while Lua still holds them, so
            // HandlesOfAGoneValueAreStale can test stale handles.
            qm::releaseViewportHandle(L, self->owner_.rectRef);
            qm::releaseViewportHandle(L, self->owner_.cornerRef);
            qm::releaseViewportHandle(L, self->owner_.sizeRef);
            return 0;
        });
    }

    void TearDown() override {
        // Releases run before LuaTest::TearDown because they need the live state L.
        for (qm::ViewportHandleRef* ref : {&owner_.rectRef, &owner_.cornerRef, &owner_.sizeRef,
                                           &owner_.openRef, &owner_.positionRef, &owner_.lengthRef})
            qm::releaseViewportHandle(L, *ref);
        LuaTest::TearDown();
        // The rectangles are destroyed only after Lua is closed, so no handle can reach freed
        // records.
        qm::viewportRectangleDestroy(open_);
        qm::viewportRectangleDestroy(rect_);
        screen_.reset();
        qm::scratchBuffersDestroy();
    }

    void publish(const char* name, qm::ViewportHandleRef& ref, int32_t kind, void* data) {
        // Leaves the handle on the stack for setGlobal to bind under name.
        qm::pushViewportHandle(L, ref, kind, data, noteChange, &owner_);
        setGlobal(name);
    }

    void registerFunction(const char* name, lua_CFunction function) {
        // The fixture pointer becomes upvalue 1, which the registered functions read back as self.
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, function, 1);
        setGlobal(name);
    }

    // Runs code that must fail under pcall; returns its message without the position.
    std::string failure(const std::string& code) {
        // Runs code inside pcall so the failure lands in globals ok and message instead of
        // aborting run().
        run(("ok, message = pcall(function() " + code + " end)").c_str());
        EXPECT_EQ(global("ok"), "false") << code;
        std::string text = global("message");
        std::size_t position = text.find("]:");
        // Chunk errors begin like [string "..."]:1: message. The text after the first ": "
        // following "]:" is kept; messages without that prefix stay whole.
        if (text.rfind("[string", 0) == 0 && position != std::string::npos)
            text = text.substr(text.find(": ", position) + 2);
        return text;
    }

    // Runs each step's code and checks the text of its expression afterwards.
    struct Step {
        const char* code;
        const char* expression;
        const char* expected;
    };
    template <std::size_t N> void runSteps(const Step (&steps)[N]) {
        for (const Step& step : steps) {
            run(step.code);
            EXPECT_EQ(text(step.expression), step.expected) << step.code;
        }
    }

    std::string text(const char* expression) {
        // tostring gives the text form that the expected strings use.
        run((std::string("value = tostring(") + expression + ")").c_str());
        return global("value");
    }

    std::unique_ptr<qm::test::ScreenSetup> screen_;
    Owner owner_;
    qm::ViewportRectangle* rect_ = nullptr;
    qm::ViewportRectangle* open_ = nullptr;
    qm::ViewportPosition position_;
    qm::ViewportLength length_;
    qm::ViewportLength field_;
};

// Text form of the full rectangle from resetRectangleFull: its origin at zero pixels and its far
// corner at 360 slices on each axis.
constexpr const char* kFull = "((0 PIXELS,0 PIXELS),(360 SLICES,360 SLICES))";

TEST_F(ViewportScript, TextFormsAndFields) {
    EXPECT_EQ(text("rect"), kFull);
    EXPECT_EQ(text("corner"), "(0 PIXELS,0 PIXELS)");
    EXPECT_EQ(text("size"), "(360 SLICESx360 SLICES)");
    // The unit is always printed in plural form: "1 TILE" reads back as "1 TILES".
    EXPECT_EQ(text("pos"), "(1 TILES,2 TILES)");
    EXPECT_EQ(text("len"), "3 TILES - 2 PIXELS");
    EXPECT_EQ(text("rect.y2"), "360 SLICES");
    EXPECT_EQ(text("rect.x2.slices"), "360");
    EXPECT_EQ(text("rect.x2.tiles"), "0");
    EXPECT_EQ(text("len.pixels"), "-2");
    EXPECT_EQ(text("size.height.slices"), "360");
    // Logical pixels of the Window settings: 16 tiles at scale 3.
    EXPECT_EQ(text("rect.x2.absoluteLength"), "768");
    EXPECT_EQ(text("len.absoluteLength"), "138");
    // Reading absoluteLength also stores the resolved value in the C length.
    EXPECT_EQ(length_.absolute, 138);
    // Component handles are made once and kept.
    EXPECT_EQ(text("rawequal(rect.x1, rect.x1)"), "true");
    // corner.x refers to the same length as rect.x1 but is a separate handle.
    EXPECT_EQ(text("rawequal(corner.x, rect.x1)"), "false");
}

TEST_F(ViewportScript, InfiniteLengthsReadAsText) {
    qm::ViewportRectangle* bounds = qm::viewportRectangleCreate(true, false, nullptr);
    ASSERT_EQ(qm::test::attempt(
                  [&] { qm::parseViewportRectangle(*bounds, "((-INF,0 TILES),(+INF,1 TILE))"); }),
              qm::test::ok());
    qm::ViewportHandleRef ref;
    // A local ref is enough here because it is released before bounds is destroyed.
    publish("bounds", ref, qm::VIEWPORT_RECTANGLE, bounds);
    EXPECT_EQ(text("bounds.x1.absoluteLength"), "-INF");
    EXPECT_EQ(text("bounds.x2.absoluteLength"), "+INF");
    // A zero length prints as 0 PIXELS whatever unit it was written in.
    EXPECT_EQ(text("bounds"), "((-INF,0 PIXELS),(+INF,1 TILES))");
    qm::releaseViewportHandle(L, ref);
    qm::viewportRectangleDestroy(bounds);
}

TEST_F(ViewportScript, FailedWritesLeaveTheValueAlone) {
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"corner.x = '+INF'",
         "bad argument #3 to '__newindex' (Infinite viewport lengths not allowed in this context)"},
        {"size.width = nil",
         "bad argument #3 to '__newindex' (Viewport length omission not allowed in this context)"},
        {"rect.x2 = '+INF'",
         "bad argument #3 to '__newindex' (Viewport rectangle does not allow infinite lengths)"},
        {"rect.x1 = nil", "bad argument #3 to '__newindex' (Incomplete viewport rectangle)"},
        {"rect.x1 = '3 FOO'", "bad argument #3 to '__newindex' (Failed to interpret FOO)"},
        {"rect.x1 = pos",
         "bad argument #3 to '__newindex' (Cannot set length field to composite viewport type)"},
        {"rect.x1 = {}",
         "bad argument #3 to '__newindex' (string, viewport length, or nil expected, got table)"},
        {"rect.x1.tiles = 'many'", "bad argument #3 to '__newindex' (number expected, got string)"},
        {"rect.x2.absoluteLength = 5", "bad argument #2 to '__newindex' (Invalid field)"},
        {"rect.x9 = '1 TILE'", "bad argument #2 to '__newindex' (Invalid index)"},
        {"assign(pos, rect)", "bad argument #2 to 'assign' (Incompatible viewport types)"},
        {"assign(rect, pos)", "bad argument #2 to 'assign' (Incompatible viewport types)"},
        {"assign(corner, rect.x1)", "bad argument #2 to 'assign' (Incompatible viewport types)"},
        {"assign(size, 12)",
         "bad argument #2 to 'assign' (string or viewport type expected, got number)"},
        {"assign(rect, '((1 TILE,1 TILE),(2 TILES, ))')",
         "bad argument #2 to 'assign' (Viewport length omission not allowed in this context)"},
        {"assign(corner, '(1 TILE)')",
         "bad argument #2 to 'assign' (String \"(1 TILE)\" failed to be interpreted in format "
         "\"(s,s)\")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure(c.code), c.message) << c.code;
        // After every failed case the rectangle still reads as kFull, so a rejected write changes
        // nothing.
        EXPECT_EQ(text("rect"), kFull) << c.code;
    }
    // No notice is sent for a failed write.
    EXPECT_EQ(owner_.changes, 0);
}

TEST_F(ViewportScript, LengthFieldsOfOmittedLengthsAndNames) {
    // Omitted lengths cannot be read or written field by field; these errors carry no bad-argument
    // prefix.
    EXPECT_EQ(failure("return open.x2.tiles"), "Cannot index omitted length");
    EXPECT_EQ(failure("open.x2.tiles = 1"), "Cannot set omitted length indices");
    EXPECT_EQ(failure("return rect.x1.meters"), "bad argument #2 to '__index' (Invalid index)");
    EXPECT_EQ(failure("return pos.z"), "bad argument #2 to '__index' (Invalid index)");
    // A position needs both components, so neither one may be cleared.
    EXPECT_EQ(
        failure("pos.x = nil"),
        "bad argument #3 to '__newindex' (Missing essential information for viewport length)");
    EXPECT_EQ(text("pos"), "(1 TILES,2 TILES)");
}

TEST_F(ViewportScript, WritesThroughComponentsMoveAndSize) {
    const Step steps[] = {
        {"corner.x.tiles = 5", "rect", "((5 TILES,0 PIXELS),(360 SLICES + 5 TILES,360 SLICES))"},
        {"size.width = '2 TILES'", "rect.x2", "7 TILES"},
        {"size.height.pixels = 7", "rect.y2", "360 SLICES + 7 PIXELS"},
        {"rect.x1.pixels = 4", "rect",
         "((5 TILES + 4 PIXELS,0 PIXELS),(7 TILES,360 SLICES + 7 "
         "PIXELS))"},
        {"pos.x = rect.y2", "pos", "(360 SLICES + 7 PIXELS,2 TILES)"},
    };
    runSteps(steps);
    EXPECT_EQ(position_.x.axis, qm::AXIS_HORIZONTAL);
    // One notice per step, whether the write went through the corner, the size, the rectangle or
    // the position.
    EXPECT_EQ(owner_.changes, 5);
    // The write went through the rectangle: its cached pixels are recomputed.
    qm::refreshRectangle(*rect_);
    // 5 tiles * 48 + 4 pixels * 3 = 252.
    EXPECT_EQ(rect_->x1.absolute, 5 * 48 + 12);
}

// Unit amounts are 32-bit: numbers beyond that range clamp to its nearer end, and the
// resolved pixels stay finite.
TEST_F(ViewportScript, UnitAmountsBeyondTheIntegerRangeClamp) {
    const Step steps[] = {
        {"len.pixels = 2^40", "len.pixels", "2147483647"},
        {"len.tiles = -1/0", "len", "-2147483648 TILES + 2147483647 PIXELS"},
        {"len.tiles = 0/0 len.screenPixels = 1e300", "len",
         "2147483647 PIXELS + 2147483647 SCREEN_PIXELS"},
        {"len.slices = -2^40 - 1", "len.slices", "-2147483648"},
        {"len.slices = 0", "len.absoluteLength", "2147483646"},
    };
    runSteps(steps);
}

TEST_F(ViewportScript, WholeValueAssignments) {
    const Step steps[] = {
        {"assign(pos, '(3 TILES, 4 TILES)')", "pos", "(3 TILES,4 TILES)"},
        {"assign(corner, pos)", "rect",
         "((3 TILES,4 TILES),(360 SLICES + 3 TILES,360 SLICES + 4 TILES))"},
        {"assign(size, '(1 TILE x 2 TILES)')", "rect", "((3 TILES,4 TILES),(4 TILES,6 TILES))"},
        {"assign(pos, size)", "pos", "(1 TILES,2 TILES)"},
        {"assign(open, rect)", "open", "((3 TILES,4 TILES),(4 TILES,6 TILES))"},
    };
    runSteps(steps);
    // pos, rect and open all report to the same owner_, so each of the five assignments counts
    // once.
    EXPECT_EQ(owner_.changes, 5);
}

TEST_F(ViewportScript, OmittedCornersComeFromTheParent) {
    // With a parent set, the omitted corners of open_ resolve to the parent's size.
    open_->parent = rect_;
    const Step steps[] = {
        {"open.x1 = '8 PIXELS' open.y1 = '8 PIXELS'", "open",
         "((8 PIXELS,8 PIXELS),(360 SLICES,360 SLICES))"},
        {"open.x2 = '10 TILES'", "open.x2", "10 TILES"},
        {"open.x2 = nil", "open.x2", "360 SLICES"},
    };
    runSteps(steps);
}

TEST_F(ViewportScript, WholeLengthAssignment) {
    run("assignLength('2 TILES')");
    EXPECT_EQ(qm::test::lengthText(field_), "2 TILES");
    EXPECT_EQ(field_.axis, qm::AXIS_VERTICAL);
    // rect.x2 is horizontal, but field_ keeps its vertical axis.
    run("assignLength(rect.x2)");
    EXPECT_EQ(qm::test::lengthText(field_), "360 SLICES");
    EXPECT_EQ(field_.axis, qm::AXIS_VERTICAL);
    const std::pair<const char*, const char*> failures[] = {
        {"assignLength('+INF')", "Infinite viewport lengths not allowed in this context"},
        {"assignLength(nil)", "Viewport length omission not allowed in this context"},
        {"assignLength('')", "Viewport length omission not allowed in this context"},
        {"assignLength(rect)", "Incompatible viewport types"},
        {"assignLength('3 FOO')", "Failed to interpret FOO"},
        {"assignLength(5)", "string, viewport type, or nil expected, got number"},
    };
    for (auto [code, message] : failures)
        EXPECT_EQ(failure(code),
                  std::string("bad argument #1 to 'assignLength' (") + message + ")");
    // None of the failed calls changed field_.
    EXPECT_EQ(qm::test::lengthText(field_), "360 SLICES");
}

TEST_F(ViewportScript, HandlesOfAGoneValueAreStale) {
    // x1 and saved keep handles onto rect_ after releaseRect drops its references.
    run("x1 = rect.x1 saved = rect releaseRect()");
    const char* stale = "(Stale viewport type)";
    EXPECT_EQ(failure("return x1.tiles"), std::string("bad argument #1 to '__index' ") + stale);
    EXPECT_EQ(failure("return saved.x2"), std::string("bad argument #1 to '__index' ") + stale);
    EXPECT_EQ(failure("saved.x2 = nil"), std::string("bad argument #1 to '__newindex' ") + stale);
    // tostring through a stale handle reports the function name as '?'.
    EXPECT_EQ(failure("return tostring(saved)"), std::string("bad argument #1 to '?' ") + stale);
    EXPECT_EQ(failure("return corner.x"), std::string("bad argument #1 to '__index' ") + stale);
    // A stale handle is also refused as the source of an assignment.
    EXPECT_EQ(failure("assign(pos, corner)"), std::string("bad argument #2 to 'assign' ") + stale);
    // The records go once every handle is collected.
    run("x1 = nil saved = nil rect = nil corner = nil size = nil collectgarbage()");
    // Dropping every handle and collecting does not disturb the other published values.
    EXPECT_EQ(text("pos"), "(1 TILES,2 TILES)");
}

} // namespace

/*
 * Tests how a definition file's type line is parsed into abstract and concrete type codes, in
 * strict and lenient modes, and how a type pair is named. Each parse runs inside tryFrame, so a
 * recoverable error is caught and its text read back with latestMessage. The lower-level
 * scanTypeLine is checked for how it cuts long tokens. elementTypeName is checked both for its
 * lower-case names and for being fatal on pairs outside the table.
 */
#include "defs/object_types.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/error.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

struct TypeCase {
    const char* text;
    bool lenient;
    // In strict mode a two-token line sets both codes. In lenient mode a lone token leaves the
    // other code at 0, e.g. "MENU" gives 0 and 9.
    uint32_t abstractType; // on success
    uint32_t concreteType;
    const char* message; // null on success
};

TEST(ParseTypeLine, StrictAndLenientForms) {
    const TypeCase cases[] = {
        {"GAME OBJECT", false, 1, 3, nullptr},
        {"  MENU \t INSTANCES  ", false, 2, 9, nullptr},
        {"CAMERA OBJECTS", false, 1, 5, nullptr},
        {"UNSET INSTANCE", false, 2, 0, nullptr},
        {"MENU", false, 0, 0, "Missing token for abstract type"},
        {"", false, 0, 0, "Missing token for concrete type"},
        {"game object", false, 0, 0, "Failed to interpret game as concrete type"},
        {"OBJECT", false, 0, 0, "Failed to interpret OBJECT as concrete type"},
        {"MENU object", false, 0, 0, "Failed to interpret object as abstract type"},
        {"MENU OBJECT X", false, 0, 0, "Excess token X"},
        {"GAME OBJECT", true, 1, 3, nullptr},
        {"MENU", true, 0, 9, nullptr},
        {"OBJECT", true, 1, 0, nullptr},
        {"INSTANCES", true, 2, 0, nullptr},
        {"   ", true, 0, 0, nullptr},
        {"OBJECT GAME", true, 0, 0, "Excess token GAME"},
        {"GAME OBJECT MENU", true, 0, 0, "Excess token MENU"},
        {"MENU GAME", true, 0, 0, "Failed to interpret GAME as abstract type"},
        {"SIZE: (3x4)", true, 0, 0, "Failed to interpret SIZE: as abstract type"},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + (c.lenient ? "' lenient" : "' strict"));
        // These are sentinels: the error cases expect them unchanged, which shows parseTypeLine
        // writes its outputs only on success.
        uint32_t abstractType = 77;
        uint32_t concreteType = 77;
        std::optional<std::string> message;
        int cls = tryFrame(0, nullptr,
                           [&] { parseTypeLine(c.text, &abstractType, &concreteType, c.lenient); });
        // latestMessage is read only when tryFrame reports a nonzero class, so on success message
        // stays empty.
        if (cls != 0) message = latestMessage();
        if (c.message) {
            EXPECT_EQ(cls, ERROR_RECOVERABLE);
            EXPECT_EQ(message, c.message);
            EXPECT_EQ(abstractType, 77u);
            EXPECT_EQ(concreteType, 77u);
        } else {
            // The streamed *message is evaluated only if the expectation fails, and then cls is
            // nonzero and message was set.
            EXPECT_EQ(cls, 0) << *message;
            EXPECT_EQ(abstractType, c.abstractType);
            EXPECT_EQ(concreteType, c.concreteType);
        }
    }
}

// A 100-character token is cut to 79 'A's, and the 21 characters left over are scanned as the next
// token.
TEST(ParseTypeLine, LongTokensAreCutAt79Characters) {
    std::string token(100, 'A');
    TypeLineScan scan = scanTypeLine(token.c_str(), false);
    EXPECT_EQ(scan.fault, TypeLineFault::NotConcrete);
    EXPECT_EQ(std::string(scan.token), std::string(79, 'A'));
    // The rest of the cut token counts as the next token.
    scan = scanTypeLine(("GAME OBJECT" + std::string(80, 'B')).c_str(), false);
    // "GAME" is the concrete token. The second token is "OBJECT" plus 80 B's, 86 characters in
    // all, cut to "OBJECT" plus 73 B's, which is no abstract name.
    EXPECT_EQ(scan.fault, TypeLineFault::NotAbstract);
}

TEST(ElementTypeName, LowerCaseConcreteThenAbstract) {
    EXPECT_STREQ(elementTypeName(ABSTRACT_OBJECT, CONCRETE_CAMERA), "camera object");
    EXPECT_STREQ(elementTypeName(ABSTRACT_INSTANCE, CONCRETE_MENU), "menu instance");
    EXPECT_STREQ(elementTypeName(ABSTRACT_OBJECT, CONCRETE_TEST), "test object");
    // Abstract 0 or 3, or concrete 0 or 12, each make elementTypeName fatal, and captureFatal
    // catches it.
    for (auto [abstractType, concreteType] : {std::pair{0u, 3u}, {3u, 3u}, {1u, 0u}, {1u, 12u}}) {
        EXPECT_TRUE(captureFatal([&] { elementTypeName(abstractType, concreteType); }));
    }
}

} // namespace
} // namespace qm::test

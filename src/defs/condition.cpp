/*
 * Turns condition text into a Condition tree and evaluates it. Parsing copies the range and
 * tokenizes it. Leaves become operands or operators, and groups become expressions, each item
 * checked against those before it so evaluation never meets a bad sequence. Evaluation reads an
 * expression left to right, folding NOTs into each operand. It stops at the first AND with a false
 * left side or OR with a true left side, which makes AND and OR group to the right.
 */
#include "defs/condition.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/name_table.h"
#include "core/token_tree.h"
#include "defs/direction.h"
#include "defs/value_messages.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5CF9D1C3755F703";

constexpr NamedValue<uint32_t> kStateWords[] = {
    {"ON_GROUND", STATE_ON_GROUND},     {"MIDAIR", STATE_MIDAIR},
    {"SLIDING", STATE_SLIDING},         {"JUST_RECEIVED_DAMAGE", STATE_JUST_RECEIVED_DAMAGE},
    {"JUST_LANDED", STATE_JUST_LANDED}, {"JUST_DIED", STATE_JUST_DIED},
};

constexpr const char kFacingPrefix[] = "FACING_";

// The whole text and range, for the generation failure.
struct Source {
    const char* text;
    int start;
    int end;
};

[[noreturn]] void generationFailed(const Source& source) {
    FATAL("Condition generation from %s [%d,%d) failed", source.text, source.start, source.end);
    __builtin_unreachable();
}

// What a token or a group translates to.
struct Translated {
    enum { NOTHING, OPERATOR, OPERAND } what = NOTHING;
    uint32_t op = CONDITION_OPERAND;
    Condition operand;
};

Translated operand(uint32_t kind, uint32_t value) {
    Translated result;
    result.what = Translated::OPERAND;
    result.operand.kind = kind;
    result.operand.value = value;
    return result;
}

Translated translateWord(const char* word) {
    if (std::strcmp(word, "TRUE") == 0) return operand(CONDITION_CONSTANT, 1);
    if (std::strcmp(word, "FALSE") == 0) return operand(CONDITION_CONSTANT, 0);
    const char* const operators[] = {"AND", "OR", "NOT"};
    const uint32_t codes[] = {CONDITION_AND, CONDITION_OR, CONDITION_NOT};
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(word, operators[i]) == 0) {
            Translated result;
            result.what = Translated::OPERATOR;
            result.op = codes[i];
            return result;
        }
    }
    // Only exact table names match; "ON_GROUND" gives the mask STATE_ON_GROUND, bit 1.
    if (const uint32_t* bit = findNamed(kStateWords, word)) return operand(CONDITION_STATE, *bit);
    uint32_t direction = 0;
    std::size_t prefix = sizeof kFacingPrefix - 1;
    // The text after the prefix goes to directionValue. A word it rejects falls through to the
    // fatal translation error.
    if (std::strncmp(word, kFacingPrefix, prefix) == 0 && directionValue(word + prefix, direction))
        return operand(CONDITION_FACING, direction);
    FATAL("Could not translate string %s to a condition", word);
    return {};
}

bool isBinary(const Translated& item) {
    return item.what == Translated::OPERATOR && item.op != CONDITION_NOT;
}

bool isNot(const Translated& item) {
    return item.what == Translated::OPERATOR && item.op == CONDITION_NOT;
}

// Checks each item of an expression against those before it, so that every expression
// can be evaluated: operands, each preceded by any number of NOTs, joined by single binary
// operators.
void checkNext(const std::vector<Translated>& before, const Translated& item,
               const Source& source) {
    const Translated* previous = before.empty() ? nullptr : &before.back();
    // A binary operator needs an operand on its left. It cannot open the expression, follow
    // another binary operator, or follow NOT, as in "NOT AND A".
    if (isBinary(item)) {
        if (!previous) FATAL("Can't begin with binary operator");
        if (isBinary(*previous)) FATAL("Binary operator strung together");
        if (isNot(*previous)) generationFailed(source);
    } else if (item.what == Translated::OPERAND) {
        // Two operands with nothing or only NOTs between them.
        auto last = std::find_if(before.rbegin(), before.rend(),
                                 [](const Translated& t) { return !isNot(t); });
        // "A B" and "A NOT B" both fail here, because the last item that is not NOT is an operand.
        // "A AND NOT B" passes.
        if (last != before.rend() && last->what == Translated::OPERAND) generationFailed(source);
    }
}

Translated translateNode(const TokenTree& node, const Source& source);

Translated translateGroup(const TokenTree& group, const Source& source) {
    // A group of one element is that element, whatever it is; longer groups are
    // expressions, checked item by item as they are built.
    bool expression = group.count > 1;
    std::vector<Translated> items;
    for (uint32_t i = 0; i < group.count; ++i) {
        Translated item = translateNode(group.children[i], source);
        // Empty groups such as "()" translate to nothing and are dropped, so "A () AND B" reads as
        // "A AND B".
        if (item.what == Translated::NOTHING) continue;
        if (expression) checkNext(items, item, source);
        items.push_back(std::move(item));
    }
    if (items.empty()) return {};
    if (items.size() == 1) return std::move(items[0]);
    // checkNext only looks backwards, so a trailing operator such as "A AND" or "A NOT" is caught
    // here.
    if (items.back().what == Translated::OPERATOR) FATAL("Hanging operator");
    // Items keep source order, with operators as entries of their own, which is the form
    // evaluateExpression walks: "NOT A OR B" becomes NOT, A, OR, B.
    Translated result = operand(CONDITION_EXPRESSION, 0);
    result.operand.items.reserve(8);
    for (Translated& item : items) {
        ConditionItem entry;
        entry.op = item.what == Translated::OPERATOR ? item.op : CONDITION_OPERAND;
        entry.operand = std::move(item.operand);
        result.operand.items.push_back(std::move(entry));
    }
    return result;
}

Translated translateNode(const TokenTree& node, const Source& source) {
    switch (node.kind) {
    case TOKEN_LEAF:
        return translateWord(node.leaf);
    case TOKEN_LIST:
        return translateGroup(node, source);
    default:
        return {};
    }
}

// Frees the token tree however the translation ends.
struct TreeGuard {
    TokenTree tree;
    // Destroying a none node is fatal, so the tree of an empty range is skipped.
    ~TreeGuard() {
        if (tree.kind != TOKEN_NONE) tokenTreeDestroy(tree);
    }
};

// The operand at items[at], after the NOTs in front of it; at moves past it.
bool evaluateOperand(const std::vector<ConditionItem>& items, std::size_t& at, uint32_t flags,
                     uint32_t facing) {
    // NOTs toggle rather than count, so "NOT NOT A" is A.
    bool negate = false;
    while (at < items.size() && items[at].op == CONDITION_NOT) {
        negate = !negate;
        ++at;
    }
    if (at >= items.size() || items[at].op != CONDITION_OPERAND) FATAL_BARE();
    // A nested group is itself an expression operand and is evaluated recursively.
    bool value = evaluateCondition(items[at++].operand, flags, facing);
    return negate ? !value : value;
}

bool evaluateExpression(const std::vector<ConditionItem>& items, uint32_t flags, uint32_t facing) {
    std::size_t at = 0;
    bool value = evaluateOperand(items, at, flags, facing);
    while (at < items.size()) {
        uint32_t op = items[at++].op;
        if (op == CONDITION_AND) {
            // Returning skips everything that follows, not only the next operand: "FALSE AND TRUE
            // OR TRUE" is false.
            if (!value) return false;
        } else if (op == CONDITION_OR) {
            if (value) return true;
        } else {
            FATAL_BARE();
        }
        value = evaluateOperand(items, at, flags, facing);
    }
    return value;
}

} // namespace

void parseCondition(const char* text, int start, int end, Condition& condition) {
    if (condition.kind != CONDITION_UNSET) warnOverwriteFor("condition");
    Source source{text, start, end};
    // The tokenizer writes terminators into the text it parses: work on a copy.
    int length = static_cast<int>(std::strlen(text));
    // start is clamped into [0, length] and end to at most length. An end at or before the clamped
    // start gives an empty copy, which translates to nothing and fails generation.
    int from = start < 0 ? 0 : (start > length ? length : start);
    int to = end > length ? length : end;
    std::string copy = to > from ? std::string(text + from, text + to) : std::string();
    TreeGuard guard{parseTokenTree(copy.data(), 0, copy.size())};
    Translated result = translateNode(guard.tree, source);
    // Only an operand can be a whole condition; "AND" alone or "()" ends here.
    if (result.what != Translated::OPERAND) generationFailed(source);
    condition = std::move(result.operand);
}

bool evaluateCondition(const Condition& condition, uint32_t stateFlags, uint32_t facing) {
    switch (condition.kind) {
    case CONDITION_CONSTANT:
        return condition.value != 0;
    case CONDITION_STATE:
        return (stateFlags & condition.value) != 0;
    case CONDITION_FACING:
        return facing == condition.value;
    case CONDITION_EXPRESSION:
        return evaluateExpression(condition.items, stateFlags, facing);
    default:
        // An unset condition cannot be evaluated.
        FATAL_BARE();
        return false;
    }
}

} // namespace qm

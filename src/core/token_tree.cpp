#include "core/token_tree.h"

#include "core/memory.h"
#include "core/scan.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "B308960E68078C1";

constexpr std::uint32_t kInitialChildren = 8;

TokenTree newList() {
    TokenTree list;
    list.kind = TOKEN_LIST;
    list.capacity = kInitialChildren;
    list.children = static_cast<TokenTree*>(TRACKED_ALLOC(kInitialChildren * sizeof(TokenTree)));
    return list;
}

TokenTree newLeaf(char* word) {
    TokenTree leaf;
    leaf.kind = TOKEN_LEAF;
    leaf.leaf = word;
    return leaf;
}

void appendChild(TokenTree& list, const TokenTree& child) {
    if (list.count == list.capacity) {
        list.capacity *= 2;
        TRACKED_RESIZE(&list.children, list.capacity, sizeof(TokenTree));
    }
    list.children[list.count++] = child;
}

// Frees a list under construction when an error unwinds through the parser.
struct ListGuard {
    TokenTree& list;
    bool kept = false;
    ~ListGuard() {
        if (!kept) tokenTreeDestroy(list);
    }
};

// Appends the words of [start, stop) as leaves, each terminated in place. When a group
// opens at stop and the last word ends in a quote right in front of it, the quote is
// dropped (with the word if nothing else is left) and the group is literal.
bool appendWords(TokenTree& list, char* text, std::size_t start, std::size_t stop,
                 bool groupFollows) {
    bool literal = false;
    std::size_t at = start;
    for (;;) {
        while (at < stop && text[at] != '\0' && isWhitespace(text[at]))
            ++at;
        if (at >= stop || text[at] == '\0') return literal;
        std::size_t wordStart = at;
        while (at < stop && text[at] != '\0' && !isWhitespace(text[at]))
            ++at;
        std::size_t wordEnd = at;
        if (groupFollows && wordEnd == stop && text[wordEnd - 1] == '\'') {
            literal = true;
            --wordEnd;
        }
        // Decide before the terminator below hides what stopped the word.
        bool last = at >= stop || text[at] == '\0';
        text[wordEnd] = '\0';
        if (wordEnd > wordStart) appendChild(list, newLeaf(text + wordStart));
        if (last) return literal;
        ++at;
    }
}

} // namespace

TokenTree parseTokenTree(char* text, std::size_t start, std::size_t end) {
    if (end < start) return TokenTree{};
    TokenTree list = newList();
    ListGuard guard{list};
    while (start < end) {
        std::size_t open = kNoPosition;
        int which = findAnyOf(text, start, end, "()", &open);
        if (which == 1) RAISE(ERROR_RECOVERABLE, "Unexpected closing parentheses");
        if (which != 0) {
            appendWords(list, text, start, end, false);
            break;
        }
        std::size_t close = findClosingParenthesis(text, open, end);
        if (close == kNoPosition) break; // only when a frame suppressed the error
        if (appendWords(list, text, start, open, true)) {
            text[close] = '\0';
            appendChild(list, newLeaf(text + open + 1));
        } else {
            TokenTree inner = parseTokenTree(text, open + 1, close);
            if (inner.kind != TOKEN_NONE) appendChild(list, inner);
        }
        start = close + 1;
    }
    guard.kept = true;
    return list;
}

void tokenTreeDestroy(TokenTree& node) {
    if (node.kind == TOKEN_NONE) FATAL_BARE();
    if (node.kind == TOKEN_LIST) {
        for (std::uint32_t i = 0; i < node.count; ++i)
            tokenTreeDestroy(node.children[i]);
        TRACKED_FREE(node.children);
    }
    node = TokenTree{};
}

} // namespace qm

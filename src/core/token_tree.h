#pragma once
// Parenthesised token trees: "A (B C) '(D E)" becomes [A, [B, C], "D E"].
//
// Parsing writes terminators into the text, and leaves point into it, so the text must
// outlive the tree and cannot be parsed twice. Freeing a tree frees the list arrays only.
// Lists start with room for 8 children and double when full.
#include <cstddef>
#include <cstdint>

namespace qm {

enum TokenKind : std::uint32_t {
    TOKEN_NONE = 0, // an empty (inverted) range
    TOKEN_LEAF = 1, // one word, or the inside of a literal '( ) group
    TOKEN_LIST = 2, // a parenthesised group, or the whole parsed range
};

struct TokenTree {
    TokenKind kind = TOKEN_NONE;
    std::uint32_t count = 0;    // list: children in use
    std::uint32_t capacity = 0; // list: length of the children array
    union {
        char* leaf = nullptr; // leaf: zero-terminated string inside the parsed text
        TokenTree* children;  // list: tracked array
    };
};

// Parses [start, end) of text. A group preceded directly by a single quote, as in '(D E),
// is kept as one leaf of its inside. A none node when end < start. Recoverable errors for
// a stray ')' ("Unexpected closing parentheses") and an unterminated '('.
TokenTree parseTokenTree(char* text, std::size_t start, std::size_t end);

// Frees the list arrays of node and leaves it a none node; freeing a none node is fatal.
void tokenTreeDestroy(TokenTree& node);

} // namespace qm

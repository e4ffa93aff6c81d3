// Typing into a long wrapped text: one character inserted in the middle of 250 lines of 40
// characters and the layout brought up to date, against a full layout (glyph cutting
// included) of the same text. The incremental path should cost at most 1/20 of the full.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench_objects.h"
#include "defs/object_types.h"
#include "text/editable_text.h"
#include "text/text_font.h"
#include "text/text_layout.h"

namespace {

constexpr int kLines = 250;
constexpr int kLineCharacters = 40;
constexpr int kGlyphWidth = 8;

// A font whose glyphs have pictures in name only: layout reads sizes and keys, never
// textures, so no renderer is needed.
void registerBenchFont() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    auto* font = new qm::Font;
    font->name = "BENCH";
    font->defaultSize = qm::IntPair{kGlyphWidth, kGlyphWidth};
    const char* keys[] = {"UNKNOWN", "CURSOR", "\t", "\n", " "};
    const uint8_t classes[] = {qm::GLYPH_UNKNOWN, qm::GLYPH_CURSOR, qm::GLYPH_TAB,
                               qm::GLYPH_NEWLINE, qm::GLYPH_CHARACTER};
    for (int i = 0; i < 5; ++i) {
        qm::Glyph& glyph = font->glyphs.emplace_back();
        std::strcpy(glyph.key, keys[i]);
        glyph.glyphClass = classes[i];
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        qm::Glyph& glyph = font->glyphs.emplace_back();
        glyph.key[0] = c;
        glyph.texturePath = "glyph.png";
    }
    for (std::size_t i = 0; i < font->glyphs.size(); ++i) {
        qm::Glyph& glyph = font->glyphs[i];
        glyph.size = qm::IntPair{kGlyphWidth, kGlyphWidth};
        glyph.offset = qm::IntPair{0, 0};
        glyph.frame = static_cast<int32_t>(i);
        font->glyphIndex.try_emplace(glyph.key, static_cast<int32_t>(i));
    }
    qm::bench::registerGlobalObject(qm::CONCRETE_FONT, "BENCH", font);
}

// 250 lines of words, each line 40 characters and a newline, in a box 40 glyphs wide.
struct BenchText {
    qm::EditableText buffer;
    qm::TextAppearance appearance;
    qm::ViewportRectangle bounds;
    qm::TextLayout layout;

    BenchText() {
        registerBenchFont();
        std::string text;
        const char* words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet ", "consectetur "};
        for (int line = 0; line < kLines; ++line) {
            std::string row;
            for (int w = line; row.size() < kLineCharacters; ++w)
                row += words[w % 6];
            row.resize(kLineCharacters);
            text += row + "\n";
        }
        qm::initRectangle(bounds, false, false, nullptr);
        int32_t scale = 3;
        bounds.x1 = qm::ViewportLength{qm::kLengthUncached, 0, 0, 0, 0, qm::AXIS_HORIZONTAL};
        bounds.y1 = qm::ViewportLength{qm::kLengthUncached, 0, 0, 0, 0, qm::AXIS_VERTICAL};
        bounds.x2 =
            qm::ViewportLength{qm::kLengthUncached, kLineCharacters * kGlyphWidth * scale, 0, 0, 0,
                               qm::AXIS_HORIZONTAL};
        bounds.y2 = qm::ViewportLength{qm::kLengthUncached, 480, 0, 0, 0, qm::AXIS_VERTICAL};
        appearance.font = "BENCH";
        appearance.wrap = qm::WRAP_WORDS;
        qm::setText(buffer, text.c_str());
        qm::initTextLayout(layout, buffer, appearance, bounds);
        qm::layoutText(layout);
    }
};

void BM_TextFullLayout(benchmark::State& state) {
    BenchText text;
    for (auto _ : state) {
        qm::invalidateTextLayout(text.layout);
        qm::layoutText(text.layout);
        benchmark::DoNotOptimize(text.layout.glyphs.data());
    }
    state.counters["glyphs"] = static_cast<double>(text.layout.glyphs.size());
}
BENCHMARK(BM_TextFullLayout);

void BM_TextTypeOneCharacter(benchmark::State& state) {
    BenchText text;
    int32_t middle = qm::textGlyphCount(text.buffer) / 2;
    for (auto _ : state) {
        qm::setCursorGlyph(text.buffer, middle);
        qm::textInsert(text.buffer, "x", 1);
        qm::layoutText(text.layout);
        benchmark::DoNotOptimize(text.layout.glyphs.data());
        state.PauseTiming();
        qm::textDelete(text.buffer, 1, false);
        qm::layoutText(text.layout);
        state.ResumeTiming();
    }
    state.counters["placed"] = static_cast<double>(text.layout.lastPlaced);
}
BENCHMARK(BM_TextTypeOneCharacter);

} // namespace

// Drawing a one-line label (a shelf's name in its row, 335 x 55, font 15) whose text is
// 100 characters, and one whose text is 100,000 characters: a draw lays out only what
// the label can show, so the long text costs no more than the short one (target: at
// most 2x). A field of the same width is measured the same way. A text view (a letter's
// body, 335 x 200, font 15) holding "e" and 100,000 combining acute accents is drawn
// against one holding 100,001 letters: a drawn character keeps a few marks and the view
// lays out only the end it shows, so the marks cost no more than the letters (target: at
// most 2x).
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/base/GraphicsContext.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr ui::Rect kRow{0, 0, 335, 55};

std::string shelfName(std::size_t characters)
{
    static const char* kPieces[] = {"我", "的", "书", "架", "A", "1"};
    std::string out;
    for (std::size_t i = 0; i < characters; ++i) out += kPieces[i % 6];
    return out;
}

// Draws the view into a surface of its size, as the window's drawing does.
void drawRepeatedly(benchmark::State& state, ui::View& view)
{
    view.layoutIfNeeded();
    const ui::Size size = view.bounds().size;
    for (auto _ : state) {
        auto image = ui::ImageRenderer::render(size, 2, [&](ui::GraphicsContext& context) { view.draw(context, view.bounds()); });
        benchmark::DoNotOptimize(image);
    }
}

void drawLabel(benchmark::State& state, std::size_t characters)
{
    auto label = ui::Label::create(kRow);
    label->setFont(ui::Font::systemFontOfSize(15));
    label->setText(shelfName(characters));
    drawRepeatedly(state, *label);
}

void drawField(benchmark::State& state, std::size_t characters)
{
    auto field = ui::TextField::create({0, 0, 335, 31});
    field->font = ui::Font::systemFontOfSize(15);
    field->setText(shelfName(characters));
    drawRepeatedly(state, *field);
}

void drawTextView(benchmark::State& state, const std::string& text)
{
    auto view = ui::TextView::create({0, 0, 335, 200});
    view->font = ui::Font::systemFontOfSize(15);
    view->setText(text);
    drawRepeatedly(state, *view);
}

constexpr std::size_t kMarks = 100000;

std::string letterWithMarks()
{
    std::string out = "e";
    for (std::size_t i = 0; i < kMarks; ++i) out += "\u0301";
    return out;
}

void BM_LabelOf100(benchmark::State& state) { drawLabel(state, 100); }
void BM_LabelOf100000(benchmark::State& state) { drawLabel(state, 100000); }
void BM_FieldOf100(benchmark::State& state) { drawField(state, 100); }
void BM_FieldOf100000(benchmark::State& state) { drawField(state, 100000); }
void BM_TextViewOfLetters(benchmark::State& state) { drawTextView(state, std::string(kMarks + 1, 'e')); }
void BM_TextViewOfMarks(benchmark::State& state) { drawTextView(state, letterWithMarks()); }
BENCHMARK(BM_LabelOf100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelOf100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldOf100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldOf100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextViewOfLetters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextViewOfMarks)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    ns::RunLoop::main(); // this thread is the main thread
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* view : {"Label", "Field"})
        if (auto ratio = reporter.ratio(std::string("BM_") + view + "Of100000", std::string("BM_") + view + "Of100"))
            std::printf("one-line %s drawn with 100000 / with 100 characters: %.2fx (target <= 2x)\n", view, *ratio);
    if (auto ratio = reporter.ratio("BM_TextViewOfMarks", "BM_TextViewOfLetters"))
        std::printf("text view drawn with \"e\" and %zu marks / with %zu letters: %.2fx (target <= 2x)\n", kMarks,
                    kMarks + 1, *ratio);
    benchmark::Shutdown();
    return 0;
}

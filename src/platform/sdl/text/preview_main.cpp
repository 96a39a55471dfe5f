// Renders one line per script the game uses into a PNG, drawn the way the game draws labels
// (textures on an SDL renderer), so shaping, bidi order and font choice can be checked by eye.
//   qv_text_preview [out.png] [pixel size]
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/sdl/text/text_renderer.hpp"
#include "platform/services/log.hpp"

namespace {

// Writes to stderr, which leaves stdout with nothing but the path of the finished image.
class PrintLog : public qv::Log {
  public:
    void write(qv::LogLevel level, std::string_view text) override {
        const char* word = level == qv::LogLevel::Error     ? "error"
                           : level == qv::LogLevel::Warning ? "warning"
                                                            : "info";
        // A string_view need not end in NUL, so the length is passed as the precision.
        std::fprintf(stderr, "qv_text_preview: %s: %.*s\n", word, static_cast<int>(text.size()),
                     text.data());
    }
};

// One line of the preview. The flag sets the paragraph direction for the text renderer and also
// the side of the box the text is drawn against.
struct Sample {
    std::string_view font;
    std::string_view text;
    bool rightToLeft;
};

constexpr Sample kSamples[] = {
    {"Default", "Best time 120 seconds", false},
    {"Default", "Лучшее время: 120 секунд", false},
    {"Default", "Thời gian tốt nhất", false},
    {"NotoNaskhArabic-Bold SDF", "أفضل وقت 120 ثانية", true},
    {"NotoNaskhArabic-Bold SDF", "مرحبا abc 123 سلام", true},
    {"Default", "Arabic in a Latin label: أفضل وقت", false},
    {"NotoSansDevanagari-ExtraCondensedBold SDF", "सबसे अच्छा समय  क्ष", false},
    {"NotoSansBengali-Bold SDF", "সেরা সময়", false},
    {"NotoSansGujarati-Bold SDF", "શ્રેષ્ઠ સમય", false},
    {"NotoSansGurmukhi-Bold SDF", "ਵਧੀਆ ਸਮਾਂ", false},
    {"NotoSansKannada-Bold SDF", "ಅತ್ಯುತ್ತಮ ಸಮಯ", false},
    {"NotoSansMalayalam-Bold SDF", "മികച്ച സമയം", false},
    {"NotoSansTamil-ExtraCondensedBold SDF", "சிறந்த நேரம்", false},
    {"NotoSansTelugu-Bold SDF", "ఉత్తమ సమయం", false},
    {"NotoSansThai-Bold SDF", "เวลาที่ดีที่สุด", false},
    {"NotoSansCJKjp-Bold SDF", "ベストタイム 直 120秒", false},
    {"NotoSansCJKkr-Bold", "최고 기록 直 120초", false},
    {"Default", "Two lines,\ncentred on the wider one", false},
};

}  // namespace

// Works in two passes, because the canvas must be created at its final size: the first measures
// every sample, the second draws them. The exit code is 1 if the canvas cannot be drawn on or
// saved.
int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "text_preview.png";
    PrintLog log;
    // atoi() gives 0 for text that is not a number, so such an argument ends up as size 6 rather
    // than as an error.
    const int pixelSize = argc > 2 ? std::max(6, std::atoi(argv[2])) : 30;
    constexpr int kGap = 8;

    std::vector<int> heights;
    // Starts with the gap above the first line; each line then adds its height and the gap below
    // it. Heights of 30 and 40 give 8 + 38 + 48 = 94.
    int total = kGap;
    int widest = 0;
    {
        qv::sdl::TextRenderer measure(log);
        for (const Sample& s : kSamples) {
            const auto surface = measure.renderToSurface(
                s.text, {.fontName = s.font, .pixelSize = pixelSize, .rightToLeft = s.rightToLeft});
            // A sample that cannot be rendered still gets an entry, because the second pass reads
            // heights by sample index.
            heights.push_back(surface ? surface->height : 0);
            widest = std::max(widest, surface ? surface->width : 0);
            total += heights.back() + kGap;
        }
    }

    // Room for the boxes and margins. If the widest text is 400, the canvas is 460 and the box
    // spans 10 to 450; that text runs from 16 to 416 when left-aligned and from 44 to 444 when
    // right-aligned.
    const int width = widest + 60;
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, width, total, 32, SDL_PIXELFORMAT_ARGB8888);
    // The software renderer draws straight into the canvas surface, so the image can be saved from
    // it without reading pixels back. A failed canvas also gives a null renderer, so one test
    // covers both.
    SDL_Renderer* renderer = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "qv_text_preview: no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 24, 26, 40, 255);
    SDL_RenderClear(renderer);
    {
        // The inner block ends this object's life before the renderer is destroyed, as destroying
        // an SDL renderer also frees its textures.
        qv::sdl::TextRenderer text(log);
        int y = kGap;
        for (std::size_t i = 0; i < std::size(kSamples); ++i) {
            const Sample& s = kSamples[i];
            // Right-to-left labels are drawn right-aligned, the others left-aligned, as the
            // game's layout would place them.
            const qv::sdl::RenderedText drawn = text.render(renderer, s.text,
                                                            {.fontName = s.font,
                                                             .pixelSize = pixelSize,
                                                             .r = 250,
                                                             .g = 235,
                                                             .b = 120,
                                                             .a = 255,
                                                             .rightToLeft = s.rightToLeft});
            SDL_SetRenderDrawColor(renderer, 60, 64, 90, 255);
            // The box uses the height from the measuring pass while the text below uses the size
            // just drawn, so a difference between the two passes would be visible.
            SDL_Rect box{10, y, width - 20, heights[i]};
            SDL_RenderDrawRect(renderer, &box);
            if (drawn.texture != nullptr) {
                const int x = s.rightToLeft ? width - 16 - drawn.width : 16;
                SDL_Rect at{x, y, drawn.width, drawn.height};
                SDL_RenderCopy(renderer, drawn.texture, nullptr, &at);
            }
            y += heights[i] + kGap;
        }
        // SDL may queue drawing commands; presenting carries them out, so it has to come before
        // the canvas is saved.
        SDL_RenderPresent(renderer);
    }
    // The result is kept until the renderer and canvas are released, so both outcomes share one
    // cleanup.
    const int saved = IMG_SavePNG(canvas, out);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(canvas);
    if (saved != 0) {
        std::fprintf(stderr, "qv_text_preview: cannot write %s: %s\n", out, IMG_GetError());
        return 1;
    }
    std::printf("%s\n", out);
    return 0;
}

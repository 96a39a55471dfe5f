// The desktop share sheet: what each choice answers, where "Save to Pictures" puts the picture,
// and a picture of the sheet (drawn offscreen) kept in the build folder.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/draw/vertex_canvas.hpp"
#include "platform/input.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/desktop_share_sheet.hpp"
#include "platform/sdl/window/label_painter.hpp"
#include "platform/sdl/window/sdl_geometry.hpp"
#include "platform/services/log.hpp"

namespace qv::sdl {
namespace {

const std::filesystem::path kOut = QV_WINDOW_TEST_OUTPUT;
constexpr Screen kScreen{1280, 720};

// A picture to share: a plain frame written as PNG.
std::filesystem::path writePicture() {
    std::filesystem::path file = kOut / "share-sheet" / "sharedGameImg.png";
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 640, 360, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 30, 60, 140));
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    return file;
}

struct Answer {
    std::optional<ShareService::Result> result;
    std::string target;
};

// Opens the sheet on the picture and taps at a screen point (origin bottom-left).
Answer tapAt(DesktopShareSheet& sheet, const std::filesystem::path& file, Vec2 point) {
    Answer got;
    sheet.share(file, {}, {}, [&](ShareService::Result r, std::string_view t) {
        got.result = r;
        got.target = t;
    });
    Input input;
    sheet.tap(point, kScreen, input);
    // The sheet answers through the game's input, as a recording would replay it.
    for (const InputEvent& e : input.queue()) {
        std::string_view t = e.text;
        std::size_t space = t.find(' ');
        sheet.answer(*parseShareResult(t.substr(0, space)),
                     space == std::string_view::npos ? std::string_view() : t.substr(space + 1));
    }
    return got;
}

class ShareSheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pictures = kOut / "share-sheet" / "Pictures";
        std::filesystem::remove_all(pictures);
        setenv("XDG_PICTURES_DIR", pictures.string().c_str(), 1);
        file = writePicture();
    }
    void TearDown() override { unsetenv("XDG_PICTURES_DIR"); }
    // The rows lie under the picture in the middle of the screen: Save, Open, Cancel.
    Vec2 row(int i) const { return {640, 720 - (360 + 0.5f * 0 + rowTop(i))}; }
    static float rowTop(int i) {
        // Card layout: 0.03 H padding, 0.065 H title, 0.2 H picture, two gaps, then rows of
        // 0.075 H with 0.016 H between them; the card is centred.
        const float H = 720, pad = H * 0.03f, gap = H * 0.016f, rowH = H * 0.075f;
        const float cardH = pad + H * 0.065f + H * 0.2f + gap * 2 + rowH * 3 + gap * 2 + pad;
        float top = (H - cardH) * 0.5f + pad + H * 0.065f + H * 0.2f + gap * 2;
        return top + float(i) * (rowH + gap) + rowH * 0.5f - 360;
    }
    MemoryLog log;
    std::filesystem::path pictures, file;
};

TEST_F(ShareSheetTest, SaveCopiesThePictureIntoPicturesAndSaysItShared) {
    DesktopShareSheet sheet(log);
    Answer a = tapAt(sheet, file, row(0));
    ASSERT_TRUE(a.result);
    EXPECT_EQ(*a.result, ShareService::Result::Shared);
    EXPECT_EQ(a.target, "Pictures");
    int saved = 0;
    for (const auto& e : std::filesystem::directory_iterator(pictures / "Quorvane")) {
        EXPECT_EQ(e.path().extension(), ".png");
        EXPECT_EQ(e.path().filename().string().rfind("Quorvane-", 0), 0u);
        EXPECT_EQ(std::filesystem::file_size(e.path()), std::filesystem::file_size(file));
        ++saved;
    }
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(sheet.open());
}

TEST_F(ShareSheetTest, CancelEscapeAndATapOutsideShareNothing) {
    DesktopShareSheet sheet(log);
    Answer cancel = tapAt(sheet, file, row(2));
    ASSERT_TRUE(cancel.result);
    EXPECT_EQ(*cancel.result, ShareService::Result::NotShared);
    Answer outside = tapAt(sheet, file, {20, 20});
    ASSERT_TRUE(outside.result);
    EXPECT_EQ(*outside.result, ShareService::Result::NotShared);

    Answer escaped;
    sheet.share(file, {}, {},
                [&](ShareService::Result r, std::string_view) { escaped.result = r; });
    Input input;
    sheet.escape(input);
    ASSERT_EQ(input.queue().size(), 1u);
    EXPECT_EQ(input.queue()[0].text, "not_shared");
    EXPECT_FALSE(std::filesystem::exists(pictures / "Quorvane"));
}

// "Open" with no image viewer to be had says so on the sheet's own notice, as a failed save
// does: at once, with the sheet still up, when there is no opener at all; a moment later when
// the opener finds nothing to open the picture with.
TEST_F(ShareSheetTest, OpenWithoutAnImageViewerSaysSo) {
    struct Case {
        const char* name;
        const char* opener;  // the xdg-open on PATH: a shell script, or none
        bool answered;
        bool noticed;
    } cases[] = {
        {"no opener", nullptr, false, true},
        {"an opener that finds no viewer", "exit 3", true, true},
        {"an opener that shows the picture", "exit 0", true, false},
    };
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    const std::filesystem::path bin = kOut / "share-sheet" / "bin";
    for (const Case& c : cases) {
        std::filesystem::remove_all(bin);
        std::filesystem::create_directories(bin);
        if (c.opener) {
            std::ofstream(bin / "xdg-open") << "#!/bin/sh\n" << c.opener << "\n";
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms(0755));
        }
        setenv("PATH", bin.c_str(), 1);
        DesktopShareSheet sheet(log);
        Answer a = tapAt(sheet, file, row(1));
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(a.result.has_value(), c.answered) << c.name;
        if (a.result) {
            EXPECT_EQ(*a.result, ShareService::Result::Unknown) << c.name;
        }
        EXPECT_EQ(sheet.showing(), !c.answered) << c.name;
        // The opener has a few seconds to end.
        for (int i = 0; i < 100 && sheet.checkViewer(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(sheet.notice(), c.noticed ? "Could not open the picture" : "") << c.name;
    }
}

// The line that says where the picture went shows at the top, above the home screen's title,
// and leaves the lower part of the screen (the play, song and leaderboard buttons) alone.
TEST_F(ShareSheetTest, TheSavedNoticeStaysClearOfTheButtonsBelow) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kScreen.width, kScreen.height, 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    {
        TextRenderer text(log);
        SdlGeometry geometry(renderer);
        VertexCanvas canvas(geometry);
        LabelPainter labels(renderer, text);
        DesktopShareSheet sheet(log);
        ASSERT_TRUE(tapAt(sheet, file, row(0)).result);
        ASSERT_NE(sheet.notice().find("Saved to"), std::string::npos);
        sheet.draw(renderer, canvas, labels, kScreen, 0);
        canvas.flush();
        text.clear();
    }
    SDL_RenderPresent(renderer);
    IMG_SavePNG(target, (kOut / "share-sheet" / "saved-notice.png").string().c_str());
    // The lowest row of screen lines each part touches.
    int lowest = -1;
    SDL_LockSurface(target);
    for (int y = 0; y < kScreen.height; ++y)
        for (int x = 0; x < kScreen.width; ++x)
            if (static_cast<Uint32*>(target->pixels)[y * target->pitch / 4 + x] & 0xffffff)
                lowest = y;
    SDL_UnlockSurface(target);
    EXPECT_GT(lowest, 0) << "no notice drawn";
    // The home screen's title starts about a tenth of the height down.
    EXPECT_LT(lowest, kScreen.height / 10) << "the notice reaches down to line " << lowest;
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

TEST_F(ShareSheetTest, ATapOnTheCardBetweenTheChoicesDoesNothing) {
    DesktopShareSheet sheet(log);
    Answer a = tapAt(sheet, file, {640, 720 - 200});  // on the picture
    EXPECT_FALSE(a.result);
    EXPECT_TRUE(sheet.showing());
}

TEST_F(ShareSheetTest, IsDrawnOverTheGameWithThePicture) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kScreen.width, kScreen.height, 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 10, 14, 36, 255);
    SDL_RenderClear(renderer);
    {
        TextRenderer text(log);
        SdlGeometry geometry(renderer);
        VertexCanvas canvas(geometry);
        LabelPainter labels(renderer, text);
        DesktopShareSheet sheet(log);
        sheet.share(file, {}, {}, nullptr);
        sheet.draw(renderer, canvas, labels, kScreen, 0);
        canvas.flush();
        sheet.releaseTextures();
        text.clear();
    }
    SDL_RenderPresent(renderer);
    std::filesystem::path shot = kOut / "share-sheet" / "sheet.png";
    EXPECT_EQ(IMG_SavePNG(target, shot.string().c_str()), 0);
    // The middle of the first row is the blue of "Save to Pictures", not the dimmed game.
    Uint32 pixel = 0;
    int x = 640 - 150, y = int(360 + rowTop(0));
    SDL_LockSurface(target);
    pixel = static_cast<Uint32*>(target->pixels)[y * target->pitch / 4 + x];
    SDL_UnlockSurface(target);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, target->format, &r, &g, &b);
    EXPECT_GT(b, 150);
    EXPECT_GT(b, r + 60);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

}  // namespace
}  // namespace qv::sdl

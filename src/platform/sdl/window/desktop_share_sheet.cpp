/*
 * Draws a modal card with a picture and three choices, and turns a tap or Escape into one share
 * answer on the game's input. tap() and draw() both compute the card from layoutFor(), so what is
 * hit is what is seen. Input goes through choose() to save() or openInViewer(); success sets
 * answered_, which hides the card at once, and failure leaves it up with a notice. Notices outlive
 * the card: say() stores one and draw() times it. On Linux the viewer's opener is a child process
 * that draw() polls through checkViewer().
 */
#include "platform/sdl/window/desktop_share_sheet.hpp"

#include <SDL.h>
#if defined(__linux__)
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/draw/placement.hpp"
#include "platform/draw/vertex_canvas.hpp"
#include "platform/input.hpp"
#include "platform/sdl/window/label_painter.hpp"
#include "platform/sdl/window/png_files.hpp"
#include "platform/services/data_paths.hpp"
#include "platform/services/log.hpp"

#if defined(__linux__)
// POSIX leaves this declaration to the program; posix_spawnp gets it so that the child inherits
// this process's environment.
extern char** environ;
#endif

namespace qv::sdl {

namespace {

// The rows, top to bottom, by their English texts.
constexpr std::array<std::string_view, 3> kRows = {
    DesktopShareSheet::texts[1], DesktopShareSheet::texts[2], DesktopShareSheet::texts[3]};

// The text with `placeholder` replaced by `value`.
std::string filledIn(std::string text, std::string_view placeholder, const std::string& value) {
    // Only the first occurrence is replaced, and a text without the placeholder comes back
    // unchanged.
    if (auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}
constexpr double kNoticeSeconds = 5.0;

// Quorvane-20261224-031502.png, with -2, -3, ... when the second already has one.
std::filesystem::path freshName(const std::filesystem::path& folder) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = folder / (std::string("Quorvane-") + stamp + ".png");
    // Tries up to -99 and then returns that name even if it is taken; copy_file, which does not
    // overwrite by default, then reports the error to save().
    for (int n = 2; std::filesystem::exists(file) && n < 100; ++n)
        file = folder / (std::string("Quorvane-") + stamp + "-" + std::to_string(n) + ".png");
    return file;
}

// A file:// address with every byte outside the unreserved set and "/" percent-encoded.
std::string fileUrl(const std::filesystem::path& file) {
    std::string out = "file://";
    // The bytes must be unsigned: isalnum is undefined for negative values, and a sign-extended
    // one would not print as two hex digits. A space becomes %20, and a two-byte UTF-8 letter
    // becomes two escapes.
    for (unsigned char c : std::filesystem::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

struct Box {
    float x, y, w, h;
    // All four edges count as inside.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    // The second axis is negative because y grows downwards in these boxes.
    Placement placement() const { return {{x + w * 0.5f, y + h * 0.5f}, {w, 0}, {0, -h}}; }
};

void roundedBox(VertexCanvas& canvas, const Box& b, Color fill, Color edge) {
    Placement at = b.placement();
    float side = std::min(b.w, b.h);
    // The corner radius is a fifth of the shorter side, up to 16 pixels: a side of 60 gives 12,
    // and from 80 on it stays at 16.
    Points outline = roundedRectPoints(at, std::min(side * 0.2f, 16.0f), 4);
    float w = std::clamp(side * 0.006f, 1.0f, 2.5f);
    // The edge lies within the box, so the outer size stays exactly b: the fill reaches the inner
    // outline and the band covers the rest.
    Points inner = grownBy(outline, at.centre, -w);
    canvas.fan(at.centre, toRgba(fill), inner, toRgba(fill));
    canvas.band(inner, toRgba(edge), outline, toRgba(edge));
}

}  // namespace

// The card in the middle of the screen, in renderer pixels from the top-left corner.
struct DesktopShareSheet::Layout {
    Box card, title, picture;
    std::array<Box, kRows.size()> rows;
};

// Sizes follow the screen's height, so the card keeps its proportions on a wide screen; on a
// narrow one its width is capped at 90% of the screen's.
DesktopShareSheet::Layout DesktopShareSheet::layoutFor(const Screen& screen) const {
    const float H = float(screen.height), W = float(screen.width);
    const float pad = H * 0.03f, rowH = H * 0.075f, gap = H * 0.016f;
    const float cardW = std::min(W * 0.9f, H * 0.62f);
    // The picture has the screen's aspect ratio and must also fit between the pads. On a 4000 by
    // 1000 screen the card is 620 wide, which leaves 560, so the height is 140 instead of 200.
    const float pictureH = std::min(H * 0.2f, (cardW - 2 * pad) * H / W);
    const float titleH = H * 0.065f;
    // This sum has to match the steps of y below: two gaps under the picture and two between the
    // three rows.
    const float cardH = pad + titleH + pictureH + gap * 2 + rowH * 3 + gap * 2 + pad;
    Layout l;
    l.card = {(W - cardW) * 0.5f, (H - cardH) * 0.5f, cardW, cardH};
    float y = l.card.y + pad;
    l.title = {l.card.x + pad, y, cardW - 2 * pad, titleH};
    y += titleH;
    float pictureW = pictureH * W / H;
    l.picture = {l.card.x + (cardW - pictureW) * 0.5f, y, pictureW, pictureH};
    y += pictureH + gap * 2;
    for (Box& row : l.rows) {
        row = {l.card.x + pad, y, cardW - 2 * pad, rowH};
        y += rowH + gap;
    }
    return l;
}

// The texture is destroyed here too, so the renderer must still exist unless releaseTextures() ran
// before it went.
DesktopShareSheet::~DesktopShareSheet() {
    releaseTextures();
}

void DesktopShareSheet::releaseTextures() {
    if (thumbnail_) SDL_DestroyTexture(thumbnail_);
    thumbnail_ = nullptr;
    // Marked stale so that the next draw() of an open sheet loads the picture again, with
    // whichever renderer it is given.
    thumbnailStale_ = true;
}

// Each opening may bring another picture, so the thumbnail is marked for reloading; the old
// texture is freed in draw().
void DesktopShareSheet::opened() {
    answered_ = false;
    thumbnailStale_ = true;
    // The title and the rows, in the player's language, once per opening.
    shown_[0] = localized(texts[0]);
    for (std::size_t i = 0; i < kRows.size(); ++i) shown_[i + 1] = localized(kRows[i]);
}

// The notice is left alone, so "Saved to" can still be read after the sheet has closed.
void DesktopShareSheet::closed() {
    answered_ = false;
}

void DesktopShareSheet::tap(Vec2 p, const Screen& screen, Input& input) {
    if (!showing()) return;
    Layout l = layoutFor(screen);
    // Taps count y from the bottom while the layout counts from the top: on a screen 1000 high, y
    // 900 becomes 100.
    Vec2 top{p.x, float(screen.height) - p.y};
    if (!l.card.contains(top)) {
        choose(2, input);
        return;
    }
    // The gaps keep the rows apart, so a tap matches one row at most; elsewhere on the card it
    // does nothing.
    for (std::size_t i = 0; i < l.rows.size(); ++i)
        if (l.rows[i].contains(top)) choose(int(i), input);
}

void DesktopShareSheet::escape(Input& input) {
    if (showing()) choose(2, input);
}

// The numbers are indexes into kRows, so reordering the rows means changing these cases and the
// callers that pass 2 for Cancel. The first two cases leave answered_ to the functions they call,
// since either can fail.
void DesktopShareSheet::choose(int row, Input& input) {
    switch (row) {
        case 0:
            save(input);
            break;
        case 1:
            openInViewer(input);
            break;
        default:
            answered_ = true;
            input.shareAnswer(shareResultName(Result::NotShared));
            break;
    }
}

void DesktopShareSheet::save(Input& input) {
    std::error_code ec;
    std::filesystem::path folder = picturesDir() / "Quorvane";
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path target = freshName(folder);
    // Skipped when the folder could not be made, so ec still holds that first error for the log
    // and the notice.
    if (!ec) std::filesystem::copy_file(file(), target, ec);
    if (ec) {
        // The sheet stays up: the player can open the picture instead, or cancel.
        log_.error("cannot save the picture to " + target.string() + ": " + ec.message());
        Text notice = localized(texts[5]);
        notice.text = filledIn(notice.text, "{folder}", folder.string());
        say(std::move(notice));
        return;
    }
    log_.info("saved the shared picture to " + target.string());
    Text notice = localized(texts[4]);
    notice.text = filledIn(notice.text, "{file}", target.string());
    say(std::move(notice));
    // From here showing() is false, so a second tap cannot save or answer again before the sheet
    // is closed.
    answered_ = true;
    input.shareAnswer(shareResultName(Result::Shared), "Pictures");
}

void DesktopShareSheet::openInViewer(Input& input) {
    // The desktop opens it with its image viewer; it cannot tell what the player does next.
    if (!startViewer(fileUrl(file()))) {
        // The sheet stays up: the player can save the picture instead, or cancel.
        say(localized(texts[6]));
        return;
    }
    answered_ = true;
    input.shareAnswer(shareResultName(Result::Unknown), "image viewer");
}

#if defined(__linux__)
// The desktop's opener, started here rather than through SDL_OpenURL, which reports success
// whether or not there is one, so that a missing opener and one that gives up can be told.
bool DesktopShareSheet::startViewer(const std::string& url) {
    // An opener that has already exited is collected and its result reported before viewer_ takes
    // the new process.
    checkViewer();
    char opener[] = "xdg-open";
    std::string address = url;
    // The argument list wants writable strings, hence the local copies of the name and the
    // address; it ends with a null pointer.
    char* argv[] = {opener, address.data(), nullptr};
    pid_t child = -1;
    // Looks the program up in PATH. The error comes back as the return value rather than in errno,
    // so that value goes to strerror.
    const int error = posix_spawnp(&child, opener, nullptr, nullptr, argv, environ);
    if (error != 0) {
        log_.warning("cannot open " + url + ": no xdg-open to open it with (" +
                     std::strerror(error) + ")");
        return false;
    }
    viewer_ = child;
    return true;
}

bool DesktopShareSheet::checkViewer() {
    if (viewer_ < 0) return false;
    int status = 0;
    // WNOHANG keeps the frame from waiting: 0 means still running, the child's id means it has
    // ended and is now collected.
    const pid_t done = waitpid(viewer_, &status, WNOHANG);
    if (done == 0) return true;  // it may stay while the viewer shows the picture
    // Cleared before the result is examined, so a finished child is waited for and reported just
    // once.
    viewer_ = -1;
    // A failed wait tells nothing about the viewer, so it ends quietly like exit status 0. An
    // opener ended by a signal is reported below with status -1.
    if (done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return false;
    log_.warning("xdg-open could not open " + file().string() + " (exit status " +
                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    say(localized(texts[6]));
    return false;
}
#else
bool DesktopShareSheet::startViewer(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    log_.warning("cannot open " + url + ": " + SDL_GetError());
    return false;
}

// SDL_OpenURL gives no process to watch, so there is nothing to poll here.
bool DesktopShareSheet::checkViewer() {
    return false;
}
#endif

void DesktopShareSheet::say(Text text) {
    notice_ = std::move(text);
    // There is no clock here, so draw() sets the start time; saying the same text again restarts
    // its five seconds.
    noticeNew_ = true;
}

DesktopShareSheet::Text DesktopShareSheet::localized(std::string_view english) const {
    if (localizer_) return localizer_(english);
    return {std::string(english)};
}

void DesktopShareSheet::draw(SDL_Renderer* renderer, VertexCanvas& canvas, LabelPainter& labels,
                             const Screen& screen, double now) {
    labels.setScreenHeight(screen.height);
    // Comes before the noticeNew_ check, so a notice about a failed viewer appears in this same
    // frame.
    checkViewer();
    if (noticeNew_) {
        noticeSince_ = now;
        noticeNew_ = false;
    }
    if (showing()) {
        Layout l = layoutFor(screen);
        // The game stays visible, dimmed, behind the card.
        Box all{0, 0, float(screen.width), float(screen.height)};
        canvas.quad({all.x, all.y}, {all.w, all.y}, {all.w, all.h}, {all.x, all.h},
                    toRgba(Color{0.02f, 0.03f, 0.08f, 0.55f}));
        roundedBox(canvas, l.card, Color{0.11f, 0.14f, 0.26f, 0.97f},
                   Color{0.45f, 0.52f, 0.78f, 1});
        for (std::size_t i = 0; i < l.rows.size(); ++i) {
            Color fill = i == 0 ? Color{0.27f, 0.45f, 0.85f, 1} : Color{0.19f, 0.23f, 0.38f, 1};
            roundedBox(canvas, l.rows[i], fill, lighten(fill, 0.18f));
        }
        // The card's shapes have to be out before the labels and the picture are drawn, or they
        // could end up on top of them.
        canvas.flush();
        TextLook look;
        look.color = Color{0.96f, 0.97f, 1, 1};
        look.pointSize = 30;
        const Text& title = shown_[0];
        look.fontName = title.fontName;
        look.rightToLeft = title.rightToLeft;
        look.maxWidth = l.title.w;
        labels.draw(title.text, look, {l.title.x + l.title.w * 0.5f, l.title.y + l.title.h * 0.5f},
                    TextAlign::Center);
        look.pointSize = 26;
        // look is reused, so the rows keep the title's colour; font, direction and width are set
        // anew for each row because texts can differ in script.
        for (std::size_t i = 0; i < l.rows.size(); ++i) {
            const Text& row = shown_[i + 1];
            look.fontName = row.fontName;
            look.rightToLeft = row.rightToLeft;
            look.maxWidth = l.rows[i].w * 0.92f;
            labels.draw(row.text, look,
                        {l.rows[i].x + l.rows[i].w * 0.5f, l.rows[i].y + l.rows[i].h * 0.5f},
                        TextAlign::Center);
        }
        if (thumbnailStale_) {
            if (thumbnail_) SDL_DestroyTexture(thumbnail_);
            thumbnail_ = nullptr;
            std::string error;
            if (SDL_Surface* picture = loadPng(file(), error)) {
                thumbnail_ = SDL_CreateTextureFromSurface(renderer, picture);
                SDL_FreeSurface(picture);
            }
            // Cleared even when loading failed: a missing or unreadable picture is tried once per
            // opening, not in every frame, and its place stays empty.
            thumbnailStale_ = false;
        }
        if (thumbnail_) {
            SDL_FRect d{l.picture.x, l.picture.y, l.picture.w, l.picture.h};
            SDL_RenderCopyF(renderer, thumbnail_, nullptr, &d);
        }
    }
    // Outside the showing() block, because a successful save hides the card in the moment its
    // notice begins. A negative noticeSince_ means no notice has been timed yet.
    if (!notice_.text.empty() && noticeSince_ >= 0 && now - noticeSince_ < kNoticeSeconds) {
        TextLook look;
        look.fontName = notice_.fontName;
        look.rightToLeft = notice_.rightToLeft;
        look.color = Color{0.96f, 0.97f, 1, 1};
        look.pointSize = 20;
        PixelBox size = labels.measure(notice_.text, look);
        // At the top, between the home screen's corner buttons and above its title: down by the
        // play button it would cover the button. A longer text is drawn smaller.
        float h = size.h * 1.6f, w = std::min(float(screen.width) * 0.56f, size.w + h);
        look.maxWidth = w - h;
        Box pill{(float(screen.width) - w) * 0.5f, float(screen.height) * 0.012f, w, h};
        roundedBox(canvas, pill, Color{0.06f, 0.08f, 0.16f, 0.92f}, Color{0.45f, 0.52f, 0.78f, 1});
        canvas.flush();
        labels.draw(notice_.text, look, {pill.x + pill.w * 0.5f, pill.y + pill.h * 0.5f},
                    TextAlign::Center);
    }
}

}  // namespace qv::sdl

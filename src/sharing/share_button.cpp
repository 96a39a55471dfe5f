#include "sharing/share_button.hpp"

#include "gamecore/one_time_event.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/image.hpp"
#include "platform/scene.hpp"
#include "platform/services/device_facts.hpp"
#include "platform/text_label.hpp"
#include "platform/transform.hpp"

namespace qv {

namespace {
// The overlay covers the camera's view: 7.2 units high, and 12.8 wide on a 16:9 screen.
constexpr double kReferenceRatio = 1.777777777777778;
constexpr double kReferenceWidth = 12.8;
constexpr float kViewHeight = 7.2f;
}  // namespace

void ShareButton::start() {
    findButtonClick();
    shareOverlayImage = scene().findWithTag(setup_.overlayImageTag);
    shareTextObject = scene().findWithTag(setup_.overlayTextTag);
    shareText = shareTextObject ? shareTextObject->text() : nullptr;
}

void ShareButton::onTap() {
    if (!tapAccepted()) return;
    if (shareUnderWay()) return;
    sharing_ = true;
    // The home screen stays: every tap has to click.
    click(ClickVariant::PlayOrEnable);
    buttonDown();
    invoke(&ButtonPress::buttonUp, pressSeconds);
    scheduleAction();
}

bool ShareButton::shareUnderWay() const {
    if (engine().services().share->open()) return true;
    // The four buttons share one picture file: while one of them is on its way to the sheet,
    // another must not start.
    for (const auto& o : scene().objects())
        if (!o->destroyed())
            if (const ShareButton* b = o->getBehaviour<ShareButton>(); b && b->sharing_)
                return true;
    return false;
}

void ShareButton::scheduleAction() {
    invoke(&ShareButton::LoadGameImageAndShare, 0.2f);
}

void ShareButton::LoadGameImageAndShare() {
    sharing_ = true;
    showOverlay(true);
    if (shareOverlayImage) {
        const Screen& screen = engine().screen();
        Transform& t = shareOverlayImage->transform();
        Vec3 scale = t.localScale();
        // A screen without height (minimised) keeps the width the overlay had.
        if (screen.height > 0)
            scale.x = float(double(screen.width) / double(screen.height) / kReferenceRatio *
                            kReferenceWidth);
        scale.y = kViewHeight;
        scale.z = 1;
        t.setLocalScale(scale);
    }
    startRoutine(finishShareMethod());
}

Routine ShareButton::finishShareMethod() {
    co_await endOfFrame();
    std::filesystem::path file = engine().services().device->cacheFolder / fileName;
    Ref<ShareButton> self(gameObject().handle(), this);
    engine().services().capture->captureAtEndOfFrame(file, [self](bool ok) {
        if (ShareButton* b = self.get()) b->captured(ok);
    });
}

void ShareButton::captured(bool ok) {
    if (!ok) {
        // Nothing to share: the overlay must not stay on the screen for good.
        sharing_ = false;
        showOverlay(false);
        return;
    }
    std::filesystem::path file = engine().services().device->cacheFolder / fileName;
    Ref<ShareButton> self(gameObject().handle(), this);
    // No subject and no message: the picture speaks for itself.
    engine().services().share->share(file, {}, {},
                                     [self](ShareService::Result result, std::string_view) {
                                         if (ShareButton* b = self.get())
                                             b->onShareCompleted(result);
                                     });
}

void ShareButton::onShareCompleted(ShareService::Result result) {
    sharing_ = false;
    if (result != ShareService::Result::NotShared) sendOneTimeEvent(engine(), setup_.firstShareKey);
    showOverlay(false);
}

void ShareButton::showOverlay(bool on) {
    if (shareOverlayImage)
        if (Image* image = shareOverlayImage->image()) image->setEnabled(on);
    if (shareText) shareText->setEnabled(on);
}

}  // namespace qv

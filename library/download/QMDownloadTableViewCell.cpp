/*
 * Fills and drives one reusable row. refreshCellWithName builds the subviews on first use and then
 * sets button, image and label from the row kind; a tap flips m_isAnimating and hands the stored
 * index path to the delegate as a start or a stop; setDownloadProgress changes the percentage
 * between refreshes. The spin is an animation kept under one key on the button's image view, so
 * that it can be removed by that key. Until the first refresh there is no button to tap and no
 * label to update.
 */
#include "library/download/QMDownloadTableViewCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "library/catalogue/TJLibraryImages.h"
#include "platform/foundation/Device.h"

#include <cstdio>

QMDownloadTableViewCell::QMDownloadTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
}

void QMDownloadTableViewCell::refreshCellWithName(const std::string& name, int btnType, double /*progress*/,
                                                  const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    m_indexPath = indexPath;
    if (!m_nameLabel) {
        m_nameLabel = ui::Label::create({layout::isPad() ? 25.0 : 15.0, 0, 250, 55});
        m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(layout::isPad() ? 16 : 15));
    }
    m_nameLabel->setText(name);
    contentView()->addSubview(m_nameLabel);

    if (!m_downloadBtn) {
        const double margin = layout::isPad() ? 15 : 5;
        m_downloadBtn = ui::Button::create({ns::Device::current().screenWidth() - 48 - margin, 0, 48, 48});
        // Half of the 55-point row. Only the centre moves, so the 48-point button spans 3.5 to
        // 51.5.
        m_downloadBtn->setCenter({m_downloadBtn->center().x, 27.5});
        // NOTE: the image is 28 points wide, the width the 10-point side insets leave of
        // the 48-point button; the platform's button insets the image's own rectangle,
        // which would squeeze it, so the insets are not set.
        m_downloadBtn->setImage(TJLibraryImages::imageNamed(kDownloadImageName), ui::ControlStateNormal);
        m_downloadBtn->setAccessibilityIdentifier("download_button");
        // shared_from_this needs a shared owner, which does not exist yet during construction, so
        // the button is built here and not in the constructor. The capture is weak because the
        // cell owns the button and the button holds the action: a strong one would be a cycle that
        // keeps the cell alive.
        std::weak_ptr<ui::View> weakSelf = shared_from_this();
        m_downloadBtn->addAction(ui::ControlEventTouchUpInside, [weakSelf](ui::Control& control) {
            auto self = std::dynamic_pointer_cast<QMDownloadTableViewCell>(weakSelf.lock());
            if (!self) return;
            self->downloadBtnClicked(std::dynamic_pointer_cast<ui::Button>(control.shared_from_this()));
        });
    }
    contentView()->addSubview(m_downloadBtn);

    if (!m_progressLabel) {
        // Over the button's image: the button less its image insets.
        const ui::Rect button = m_downloadBtn->bounds();
        m_progressLabel = ui::Label::create({10, 0, button.size.width - 20, button.size.height});
        m_progressLabel->setText("0%");
        m_progressLabel->setTextColor(DefaultColor::defaultGreenColor());
        m_progressLabel->setTextAlignment(text::TextAlignment::Center);
        m_progressLabel->setFont(UIFontCategory::defaultFontWithSize(10));
        m_progressLabel->setAccessibilityIdentifier("download_progress");
    }

    switch (btnType) {
    case kBtnDone:
        m_downloadBtn->setHidden(true);
        m_isAnimating = false;
        m_progressLabel->setText("");
        m_progressLabel->removeFromSuperview();
        break;
    case kBtnDownloading:
        m_downloadBtn->setHidden(false);
        m_isAnimating = true;
        m_downloadBtn->setImage(TJLibraryImages::imageNamed(kRotateImageName), ui::ControlStateNormal);
        m_downloadBtn->addSubview(m_progressLabel);
        rotate(*m_downloadBtn->imageView());
        break;
    default:
        m_downloadBtn->setHidden(false);
        m_isAnimating = false;
        m_progressLabel->setText("");
        m_progressLabel->removeFromSuperview();
        // stopAnimating also sets the stopped image, so the download image has to be set after it,
        // or a refreshed row would show the grey arrow.
        stopAnimating(*m_downloadBtn->imageView());
        m_downloadBtn->setImage(TJLibraryImages::imageNamed(kDownloadImageName), ui::ControlStateNormal);
        break;
    }
}

void QMDownloadTableViewCell::downloadBtnClicked(const std::shared_ptr<ui::Button>& button)
{
    kMainQueue.check();
    if (!button) return;
    // Flipped before the branch, which therefore reads the new state: false means that this tap
    // was a stop.
    m_isAnimating = !m_isAnimating;
    if (!m_isAnimating) {
        if (auto target = delegate()) target->stopDownloadBook(m_indexPath);
        if (m_progressLabel) m_progressLabel->removeFromSuperview();
        stopAnimating(*button->imageView());
        return;
    }
    button->setImage(TJLibraryImages::imageNamed(kRotateImageName), ui::ControlStateNormal);
    rotate(*button->imageView());
    if (m_progressLabel) button->addSubview(m_progressLabel);
    if (auto target = delegate()) target->startDownloadnBook(m_indexPath);
}

void QMDownloadTableViewCell::setDownloadProgress(double progress)
{
    kMainQueue.check();
    if (progress < 1) {
        if (!m_progressLabel) return;
        char text[32];
        // Rounded to a whole percent: 0.25 gives "25%", and 249 of 250 chapters, 0.996, already
        // gives "100%" while the button stays, because only a progress of 1 hides it.
        std::snprintf(text, sizeof text, "%.0f%%", progress * 100);
        m_progressLabel->setText(text);
        return;
    }
    if (!m_downloadBtn) return;
    stopAnimating(*m_downloadBtn->imageView());
    m_downloadBtn->setHidden(true);
}

void QMDownloadTableViewCell::rotate(ui::View& view)
{
    kMainQueue.check();
    ui::BasicAnimation spin;
    spin.keyPath = ui::BasicAnimation::KeyPath::RotationZ;
    spin.fromValue = 0;
    // Half a turn in 0.25 seconds. At that pace 2147483648 repeats last about 17 years, so in
    // practice the spin ends only when its key is removed.
    spin.byValue = 3.1415927;
    spin.duration = 0.25;
    spin.repeatCount = 2147483648.0;
    view.addAnimation(kRotationKey, spin);
}

void QMDownloadTableViewCell::stopAnimating(ui::View& view)
{
    kMainQueue.check();
    view.removeAnimation(kRotationKey);
    if (m_downloadBtn) m_downloadBtn->setImage(TJLibraryImages::imageNamed(kStoppedImageName), ui::ControlStateNormal);
}

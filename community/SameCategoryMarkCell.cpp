/*
 * Lays out a post's row from top to bottom by hand, each frame starting from the edge of the one
 * before. The constructor creates and styles the views without frames; getMessageModel fills them
 * and sets every frame again, so a reused row keeps nothing of its last post's layout. rowHeight
 * adds up the same gaps and text measures without needing a row, so a change to a gap or a font
 * has to be made in both. A tap on the avatar passes the stored post to the delegate.
 */
#include "community/SameCategoryMarkCell.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kTitleTop = 18;
constexpr double kBodyGap = 12;
constexpr double kSeparatorGap = 18;
constexpr double kAuthorGap = 10;

// Used both to measure the body and as its label's width, so that the text wraps where it was
// measured: 375 points of phone screen give 345.
double textWidth() { return layout::screenWidth() - (layout::isPad() ? 50 : 30); }

double titleHeight(const std::string& title) { return QMHandle::getSizeWithTitle(title, {layout::screenWidth() - 30, 10000}, 1, 15).height; }
double bodyHeight(const std::string& body)
{
    // The text is measured with ample height first and capped afterwards: a body of 60 points gets
    // 45, one of 30 keeps 30.
    return std::min(SameCategoryMarkCell::kBodyMaxHeight, QMHandle::getSizeWithTitle(body, {textWidth(), 10000}, 1, 13).height);
}

std::shared_ptr<ui::View> line(ui::Rect frame)
{
    auto view = ui::View::create(frame);
    view->setBackgroundColor(DefaultColor::defaultLineColor());
    return view;
}

} // namespace

SameCategoryMarkCell::SameCategoryMarkCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    const auto& content = contentView();
    m_titleLabel = ui::Label::create();
    m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    m_titleLabel->setNumberOfLines(0);
    content->addSubview(m_titleLabel);

    m_contentLabel = ui::Label::create();
    m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    m_contentLabel->setTextColor(DefaultColor::defaultTextColor());
    m_contentLabel->setNumberOfLines(0);
    // A long body is cut at the label's bottom edge, not shortened with an ellipsis.
    m_contentLabel->setLineBreakMode(text::LineBreakMode::WordWrap);
    m_contentLabel->setClipsToBounds(true);
    content->addSubview(m_contentLabel);

    m_lineView = line({});
    content->addSubview(m_lineView);

    m_photoView = ui::ImageView::create();
    // About half of the 25-point side, which makes the picture look round; the clipping below is
    // what cuts the image to that shape.
    m_photoView->setCornerRadius(12);
    m_photoView->setClipsToBounds(true);
    // Image views ignore touches by default, and the tap recognizer added on the first fill would
    // then hear nothing.
    m_photoView->setUserInteractionEnabled(true);
    m_photoView->setAccessibilityIdentifier("post_avatar");
    content->addSubview(m_photoView);

    m_nameLabel = ui::Label::create();
    m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    m_nameLabel->setTextColor(DefaultColor::defaultGreenColor());
    content->addSubview(m_nameLabel);

    m_timeLabel = ui::Label::create();
    m_timeLabel->setFont(UIFontCategory::defaultFontWithSize(9));
    m_timeLabel->setTextColor(DefaultColor::defaultTextColor());
    content->addSubview(m_timeLabel);

    m_replyLabel = ui::Label::create();
    m_replyLabel->setFont(UIFontCategory::defaultFontWithSize(9));
    m_replyLabel->setTextColor(DefaultColor::defaultTextColor());
    m_replyLabel->setTextAlignment(text::TextAlignment::Right);
    content->addSubview(m_replyLabel);

    m_bottomView = ui::View::create();
    m_bottomView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    m_bottomTopLine = line({});
    m_bottomBottomLine = line({});
    m_bottomView->addSubview(m_bottomTopLine);
    m_bottomView->addSubview(m_bottomBottomLine);
    content->addSubview(m_bottomView);
}

// Below 10,000 the post's own text is shown unchanged, not a number formatted again. Above it, the
// integer division drops the last three digits before the decimal is made: 123,456 becomes 123,
// then 12.3; 10,050 becomes 10, then 1.0.
std::string SameCategoryMarkCell::replyCountText(const QMBBSModel& post)
{
    const std::string text = QMSafeString(post.comment_amount);
    const long long count = post.commentAmount();
    if (count < 10000) return text + "跟帖";
    // Whole thousands, so that the one decimal shown is rounded down.
    char buffer[64];
    // 64 bytes are enough for the largest long long: 15 digits, the decimal and three Chinese
    // characters.
    std::snprintf(buffer, sizeof buffer, "%0.1lf万跟帖", static_cast<double>(count / 1000) / 10.0);
    return buffer;
}

double SameCategoryMarkCell::rowHeight(const QMBBSModel& post, bool isLast)
{
    // The 45 is the author line: 10 above the avatar, 25 for the avatar, 10 below. With a title of
    // 18 and a body at its cap of 45, the sum is 18 + 18 + 12 + 45 + 18 + 45 = 156, and 166 with
    // the gap of a row that is not the last.
    return titleHeight(QMSafeString(post.bbs_title)) + kTitleTop + kBodyGap + bodyHeight(QMSafeString(post.bbs_content)) +
           kSeparatorGap + 45 + (isLast ? 0 : kGapHeight);
}

void SameCategoryMarkCell::getMessageModel(const std::shared_ptr<QMBBSModel>& model, const ui::IndexPath& indexPath,
                                           const std::vector<std::shared_ptr<QMBBSModel>>& array)
{
    m_model = model;
    m_indexPath = indexPath;
    // Rows are reused, so without this test each fill would add another recognizer and one tap
    // would be reported several times.
    if (m_photoView->gestureRecognizers().empty()) {
        // Wired on the first fill, once the row is owned and can be held weakly.
        std::weak_ptr<ui::View> weak = weak_from_this();
        m_photoView->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
            if (auto self = std::dynamic_pointer_cast<SameCategoryMarkCell>(weak.lock())) self->tapPersonImage();
        }));
    }
    // A null model is laid out as an empty post, and a post without a reader as one with a default
    // reader, so nothing below needs a null test. m_model itself stays null, and the tap then does
    // nothing.
    const QMBBSModel post = model ? *model : QMBBSModel();
    const QMBaseModel reader = post.reader ? *post.reader : QMBaseModel();
    const double m = layout::sideMargin();
    const double width = layout::screenWidth();
    const double labelWidth = textWidth();

    const std::string title = QMSafeString(post.bbs_title);
    m_titleLabel->setText(title);
    m_titleLabel->setFrame({m, kTitleTop, labelWidth, titleHeight(title)});

    const std::string body = QMSafeString(post.bbs_content);
    m_contentLabel->setText(body);
    m_contentLabel->setFrame({m, m_titleLabel->frame().maxY() + kBodyGap, labelWidth, bodyHeight(body)});

    m_lineView->setFrame({0, m_contentLabel->frame().maxY() + kSeparatorGap, width, 0.5});
    const double authorTop = m_lineView->frame().maxY() + kAuthorGap;

    const bool boy = reader.isBoy();
    m_photoView->setFrame({m, authorTop, kAvatarSize, kAvatarSize});
    // Whatever isBoy() denies gets the girl picture; there is no third one for an unknown gender.
    TJImageCache::tj_setImageWithURL(m_photoView, QMSafeString(reader.avatar_thumb_url),
                                     QMCommunityIcons::imageNamed(boy ? "gender_boy_25" : "gender_girl_25"));

    const std::string name = QMSafeString(reader.reader_name);
    // A name measuring 60 points takes 60, one of 200 is held to 130. The time starts 10 points
    // after this edge, so the cap also limits how far right it can be pushed.
    const double nameWidth = std::min(kNameMaxWidth, QMHandle::getSizeWithTitle(name, {10000, 25}, 0, 13).width);
    m_nameLabel->setText(name);
    m_nameLabel->setFrame({m_photoView->frame().maxX() + 10, authorTop, nameWidth, kAvatarSize});

    const std::string ctime = QMSafeString(post.ctime);
    m_timeLabel->setText(QMHandle::convertTimeString(ctime));
    m_timeLabel->setFrame({m_nameLabel->frame().maxX() + 10, authorTop, QMHandle::getSizeWithTitle(ctime, {10000, 25}, 0, 9).width,
                           kAvatarSize});

    const std::string replies = replyCountText(post);
    const double replyWidth = QMHandle::getSizeWithTitle(replies, {10000, 25}, 0, 9).width;
    m_replyLabel->setText(replies);
    // Placed from the right edge by its own measured width: on a 375-point screen with a margin of
    // 15, a 40-point text starts at 320 and ends at 360.
    m_replyLabel->setFrame({width - m - replyWidth, authorTop, replyWidth, kAvatarSize});

    // Compared by pointer, so `model` must be the very object in `array`; an equal copy does not
    // count as last, nor does any row when the array is empty. The `isLast` given to rowHeight has
    // to agree, or the height is off by the gap.
    const bool isLast = !array.empty() && array.back() == model;
    if (isLast) {
        // Emptied rather than left alone, because a reused row may still have the gap of a post
        // from the middle of the list.
        m_bottomView->setFrame({});
        m_bottomTopLine->setFrame({});
        m_bottomBottomLine->setFrame({});
    } else {
        m_bottomView->setFrame({0, m_photoView->frame().maxY() + kAuthorGap, width, kGapHeight});
        m_bottomTopLine->setFrame({0, 0, width, 0.5});
        m_bottomBottomLine->setFrame({0, kGapHeight - 0.5, width, 0.5});
    }
}

void SameCategoryMarkCell::tapPersonImage()
{
    // The delegate is held weakly: if it is unset or already gone, the tap is dropped.
    auto delegate = ClickPersonDeleage.lock();
    if (delegate && m_model) delegate->transferreaderID(*m_model);
}

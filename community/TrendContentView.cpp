/*
 * Lays out a title and a two-line text over a grey strip, and reports taps on them. create builds
 * the fixed parts through setUp, and getTrendModel then sets texts and frames for each item. The
 * button behind the texts is made on the first fill, and its tap runs through tapContent to a
 * weakly held delegate.
 */
#include "community/TrendContentView.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/foundation/Device.h"

std::shared_ptr<TrendContentView> TrendContentView::create(ui::Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<TrendContentView>(frame);
    view->setUp();
    return view;
}

TrendContentView::TrendContentView(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::white());
}

void TrendContentView::setUp()
{
    const double width = ns::Device::current().screenWidth();
    m_titleLabel = ui::Label::create();
    m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    addSubview(m_titleLabel);
    m_contentLabel = ui::Label::create();
    m_contentLabel->setNumberOfLines(2);
    m_contentLabel->setTextColor(DefaultColor::defaultTextColor());
    m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    addSubview(m_contentLabel);
    // The strip fills 90 to 100, the last 10 points of the view's height.
    m_bottomView = ui::View::create({0, 90, width, 10});
    m_bottomView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    // One hairline at each edge of the strip: the lower starts at 9.5 and, being 0.5 high, ends at
    // its bottom, 10.
    for (double y : {0.0, 9.5}) {
        auto hairline = ui::View::create({0, y, width, 0.5});
        hairline->setBackgroundColor(DefaultColor::defaultLineColor());
        m_bottomView->addSubview(hairline);
    }
    addSubview(m_bottomView);
}

void TrendContentView::getTrendModel(const QMTrendModel& model)
{
    kMainQueue.check();
    const double width = ns::Device::current().screenWidth();
    const double left = layout::sideMargin();
    ui::Rect titleFrame{left, 15, width - (layout::isPad() ? 50 : 30), 16};
    // Every type other than a forum post takes the book branch. A missing post or book is replaced
    // by a default one, so the fill still overwrites the texts of the item before.
    if (model.type == QMTrendModel::kBBS) {
        const QMBBSModel post = model.bbs ? *model.bbs : QMBBSModel();
        m_titleLabel->setText(QMSafeString(post.bbs_title));
        m_contentLabel->setText(QMSafeString(post.bbs_content));
    } else {
        const QMBook book = model.book ? *model.book : QMBook();
        std::string description = QMSafeString(book.book_description);
        if (description.empty()) description = kNoDescriptionText;
        m_titleLabel->setText("《" + QMSafeString(book.book_name) + "》");
        // The bracket's own space brings the name in line with the text below.
        titleFrame.origin.x = layout::isPad() ? 20 : 10;
        m_contentLabel->setText(description);
    }
    m_titleLabel->setFrame(titleFrame);
    // The title ends at 15 + 16 = 31, so the text starts at 44 and ends at 78, 12 points above the
    // strip. It keeps the plain left margin even where the title was shifted.
    m_contentLabel->setFrame({left, titleFrame.maxY() + 13, titleFrame.size.width, 34});

    // Made once, at the size the view has on its first fill; later fills reuse it, so taps are not
    // registered twice.
    if (!m_backBtn) {
        m_backBtn = ui::Button::create(bounds());
        m_backBtn->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::rgb255(217, 217, 217), bounds().size),
                                      ui::ControlStateHighlighted);
        m_backBtn->setAccessibilityIdentifier("trend_content");
        std::weak_ptr<ui::View> weak = weak_from_this();
        m_backBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto view = std::dynamic_pointer_cast<TrendContentView>(weak.lock())) view->tapContent();
        });
        // Index 0 puts the button behind the labels, where its grey pressed image cannot cover
        // them.
        insertSubview(m_backBtn, 0);
    }
}

void TrendContentView::tapContent()
{
    kMainQueue.check();
    if (auto delegate = tendDelegate.lock()) delegate->tapDifferentTrend();
}

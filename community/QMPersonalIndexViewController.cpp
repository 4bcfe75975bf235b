#include "community/QMPersonalIndexViewController.h"

#include "core/model/QMBaseModel.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"

std::shared_ptr<QMPersonalIndexViewController> QMPersonalIndexViewController::create()
{
    return std::make_shared<QMPersonalIndexViewController>();
}

std::string QMPersonalIndexViewController::titleForType(std::uint64_t personalType)
{
    if (personalType == kUploader) return "UP主主页";
    if (personalType == kOriginalAuthor) return "原创作者主页";
    return "个人主页";
}

void QMPersonalIndexViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(titleForType(m_personalType));
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    const auto bounds = view()->bounds();
    m_readerLabel = ui::Label::create(ui::Rect{0, bounds.size.height * 0.5 - 20, bounds.size.width, 40});
    m_readerLabel->setText("读者 " + m_readerId);
    m_readerLabel->setFont(UIFontCategory::defaultFontWithSize(16));
    m_readerLabel->setTextColor(DefaultColor::defaultTextColor());
    m_readerLabel->setTextAlignment(text::TextAlignment::Center);
    m_readerLabel->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                                       ui::AutoresizingFlexibleBottomMargin);
    m_readerLabel->setAccessibilityIdentifier("personal_index_reader");
    view()->addSubview(m_readerLabel);
}

std::uint64_t personalTypeForReader(const QMBaseModel& reader)
{
    if (QMSafeString(reader.is_author) != "1") return QMPersonalIndexViewController::kPersonal;
    return QMSafeString(reader.is_uploader) == "1" ? QMPersonalIndexViewController::kUploader
                                                    : QMPersonalIndexViewController::kOriginalAuthor;
}

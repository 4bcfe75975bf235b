/*
 * Puts a handed-in message into a single table row and lets a letter be answered. The model has to
 * be in place before viewDidLoad, which reads its kind once to decide on the reply button. The
 * table callbacks then read the same pointer for the row count, the height and the filled cell,
 * and they cope with a missing message.
 */
#include "community/QMMessageDetailViewController.h"

#include "community/QMMessageDetailViewCell.h"
#include "community/QMSendPrivateViewController.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"

bool QMMessageDetailViewController::isLetter() const
{
    // No message counts as not a letter, so callers need no null test of their own before asking.
    return m_messageModel && m_messageModel->kind() == QMMessageListModel::Kind::Letter;
}

void QMMessageDetailViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    if (isLetter()) setRightBtnWith(kReplyTitle);

    const auto& device = ns::Device::current();
    m_kxtableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    m_kxtableView->registerClass<QMMessageDetailViewCell>(QMMessageDetailViewCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<QMMessageDetailViewController>(shared_from_this());
    // The table gets weak references because this screen owns it; strong ones would form a cycle
    // and neither would be freed.
    setUpListTable(*m_kxtableView, std::weak_ptr<ui::TableViewDataSource>(self),
                   std::weak_ptr<ui::TableViewDelegate>(self), {"message_detail"});
    view()->addSubview(m_kxtableView);
}

void QMMessageDetailViewController::rightBtnClicked()
{
    kMainQueue.check();
    // The method is public, so the kind is tested again here and not just where the button is set.
    // Passing this test also proves m_messageModel non-null for the next line.
    if (!isLetter()) return;
    const auto& sender = m_messageModel->readerModel;
    auto composer = std::make_shared<QMSendPrivateViewController>();
    composer->setReaderID(sender ? QMSafeString(sender->reader_id) : std::string());
    composer->setReaderName(sender ? QMSafeString(sender->reader_name) : std::string());
    if (auto navigation = navigationController()) navigation->pushViewController(composer, ui::Animated::Yes);
}

int QMMessageDetailViewController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return m_messageModel ? 1 : 0;
}

std::shared_ptr<ui::TableViewCell> QMMessageDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<QMMessageDetailViewCell>(
        table.dequeueReusableCell(QMMessageDetailViewCell::kReuseIdentifier, indexPath));
    if (!cell || !m_messageModel) return cell;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->getMessageFromServer(*m_messageModel, indexPath);
    return cell;
}

double QMMessageDetailViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    // With no message the height is 0, in keeping with the row count of 0.
    return m_messageModel ? QMMessageDetailViewCell::heightForMessage(*m_messageModel) : 0;
}

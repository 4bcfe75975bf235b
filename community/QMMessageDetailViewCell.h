#pragma once
// The one row of a message in full: the sender's avatar, name, gender icon and VIP
// badge (the service's avatar and "系统消息" for a system message), the time, a grey
// band, the whole text and a hairline under it. A message of a kind this app does not
// know shows the band, the text and the hairline only. Main queue only.
#include "core/model/QMMessageListModel.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class QMMessageDetailViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QMMessageDetailViewCell";
    static constexpr double kAvatarSize = 35;
    static constexpr double kBandHeight = 10;
    static constexpr const char* kSystemName = "系统消息";

    explicit QMMessageDetailViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                     std::string reuseIdentifier = {});

    // The row's height for a message: its text's height at the row's text width, plus 120.
    static double heightForMessage(const QMMessageListModel& message);
    // The text's height wrapped at the row's text width in the 15-pt font.
    static double contentHeight(const QMMessageListModel& message);

    // Fills the row; no request is made.
    void getMessageFromServer(const QMMessageListModel& message, const ui::IndexPath& indexPath);

    const std::shared_ptr<ui::ImageView>& headerImageView() const { kMainQueue.check(); return m_headerImageView; }
    const std::shared_ptr<ui::ImageView>& genderImageView() const { kMainQueue.check(); return m_genderImageView; }
    const std::shared_ptr<ui::ImageView>& vipImageView() const { kMainQueue.check(); return m_vipImageView; }
    const std::shared_ptr<ui::View>& lineView() const { kMainQueue.check(); return m_lineView; }
    const std::shared_ptr<ui::Label>& nameLabel() const { kMainQueue.check(); return m_nameLabel; }
    const std::shared_ptr<ui::Label>& timeLabel() const { kMainQueue.check(); return m_timeLabel; }
    const std::shared_ptr<ui::Label>& contentLabel() const { kMainQueue.check(); return m_contentLabel; }
    const std::shared_ptr<ui::View>& bottomView() const { kMainQueue.check(); return m_bottomView; }

    std::string className() const override { return "QMMessageDetailViewCell"; }

private:
    std::shared_ptr<ui::ImageView> m_headerImageView;
    std::shared_ptr<ui::ImageView> m_genderImageView;
    std::shared_ptr<ui::ImageView> m_vipImageView;
    std::shared_ptr<ui::View> m_lineView;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::shared_ptr<ui::Label> m_contentLabel;
    std::shared_ptr<ui::View> m_bottomView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMMessageDetailViewCell"};
};

#pragma once
// One 45-point row of a book's fan support: the reader's round avatar, the name in
// green and, after it, when the support was given and what it was (monthly tickets cast
// or a reward). A long content keeps its full width and narrows the name instead. The
// parts are made once per row. Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "store/detail/TJRichReader.h"

#include <memory>
#include <string>

class TJFansConsumeTrendCell : public TJBaseCell {
public:
    static constexpr double kHeight = 45;
    static constexpr const char* kReuseIdentifier = "TJFansConsumeTrendCell";

    explicit TJFansConsumeTrendCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = kReuseIdentifier);

    void refreshCellWithModel(const TJRichReader& model);
    // The content text of a record: the relative time, then the tickets or the reward.
    static std::string contentForRecord(const TJRichReader& record);

    const std::shared_ptr<ui::ImageView>& avatarView() const { kMainQueue.check(); return m_avatarView; }
    const std::shared_ptr<ui::Label>& nameLabel() const { kMainQueue.check(); return m_nameLabel; }
    const std::shared_ptr<ui::Label>& contentLabel() const { kMainQueue.check(); return m_contentLabel; }

    std::string className() const override { return "TJFansConsumeTrendCell"; }

private:
    std::shared_ptr<ui::ImageView> m_avatarView;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_contentLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"TJFansConsumeTrendCell"};
};

#pragma once
// A bookmark row: the chapter title at the left, the marking time at the right and up to
// two lines of the marked page's text below. Main queue only.
#include "core/model/QMBookMark.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class BookmarkTableViewCell : public TJBaseCell {
public:
    explicit BookmarkTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   std::string reuseIdentifier = {});

    void refreshCellWith(const QMBookMark& bookmark);

    const std::shared_ptr<ui::Label>& chapterLabel() const { kMainQueue.check(); return m_chapterLabel; }
    const std::shared_ptr<ui::Label>& timeLabel() const { kMainQueue.check(); return m_timeLabel; }
    const std::shared_ptr<ui::Label>& contenLabel() const { kMainQueue.check(); return m_contenLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "BookmarkTableViewCell"; }

private:
    std::shared_ptr<ui::Label> m_chapterLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::shared_ptr<ui::Label> m_contenLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"BookmarkTableViewCell"};
};

#pragma once
// The one row of every vertical book list of the store: the cover with the
// original-work badge, the name, "author / category", the newest chapter with its
// update time (only when the caller gives a chapter), the start of the description
// and one metric at the right of the name, chosen by the caller's kind (clicks,
// recommendations, favourites, monthly tickets or the row's place). 130 points high,
// 150 on a tablet. The parts are made at the first fill and reused; every fill sets
// all texts again and adds or removes the badge and the update line. Main queue only.
#include "core/model/QMBaseBook.h"
#include "core/model/QMEveryChapter.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

class QMOneBookTableViewCell : public TJBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "QMOneBookTableViewCell";
    static constexpr const char* kPlaceholderImageName = "General_BookCover_S";
    static constexpr const char* kOriginalImageName = "Bookstore_Original_S";
    // The metric kinds: 0-2 clicks (total, week, month), 3-5 recommendations, 6-8
    // favourites, 9-10 monthly tickets (current, total), 11 the row's place; 12 and
    // above show no metric.
    static constexpr std::uint64_t kTotalClick = 0, kRankPlace = 11;

    explicit QMOneBookTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = {});

    // The row's height: 130 points, 150 on a tablet.
    static double rowHeight();
    // The metric text of a book for a kind and a row ("" for none).
    static std::string metricText(const QMBaseBook& book, std::uint64_t rankMessageType, const ui::IndexPath& indexPath);
    // The click text: the count in units of 10 000 with one decimal, "0.1" below 1000.
    static std::string clickText(std::int64_t clicks);

    // `chapter` may be empty: no update line.
    void refreshOneBookCellWithModel(const QMBaseBook& book, const std::shared_ptr<QMEveryChapter>& chapter,
                                     std::uint64_t rankMessageType, const ui::IndexPath& indexPath);

    const std::shared_ptr<ui::ImageView>& bookImageView() const { kMainQueue.check(); return m_bookImageView; }
    const std::shared_ptr<ui::ImageView>& originateView() const { kMainQueue.check(); return m_originateView; }
    const std::shared_ptr<ui::Label>& bookNameLabel() const { kMainQueue.check(); return m_bookNameLabel; }
    const std::shared_ptr<ui::Label>& authorLabel() const { kMainQueue.check(); return m_authorLabel; }
    const std::shared_ptr<ui::Label>& updateLabel() const { kMainQueue.check(); return m_updateLabel; }
    const std::shared_ptr<ui::Label>& introduceLabel() const { kMainQueue.check(); return m_introduceLabel; }
    const std::shared_ptr<ui::Button>& loveBtn() const { kMainQueue.check(); return m_loveBtn; }

    std::string className() const override { return "QMOneBookTableViewCell"; }

private:
    void makeParts();

    std::shared_ptr<ui::ImageView> m_bookImageView;
    std::shared_ptr<ui::ImageView> m_originateView;
    std::shared_ptr<ui::Label> m_bookNameLabel;
    std::shared_ptr<ui::Label> m_authorLabel;
    std::shared_ptr<ui::Label> m_updateLabel;
    std::shared_ptr<ui::Label> m_introduceLabel;
    std::shared_ptr<ui::Button> m_loveBtn;
    static constexpr ns::MainQueueChecker kMainQueue{"QMOneBookTableViewCell"};
};

#pragma once
// A footmark-style row: one community item a reader wrote (a review, a post, a
// paragraph comment): the reader header, the text (folded to seven lines on phones
// when it is taller than 120 pt) and the action bar of praise, step-on and reply or
// share. Every tap goes to the weak owner through TJFootMarkCellDelegate with the
// row's index path. The owner keeps the folded state per item and the row heights.
// Owns its header, bar, strip, label and fold button (made once, reused by every
// fill). Main queue only.
#include "frame/comment/QMBtnActionDelegate.h"
#include "frame/comment/QMPersonalDelegate.h"
#include "frame/comment/QMReaderRowParts.h"
#include "frame/comment/TJFootMarkCellDelegate.h"

#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMBaseModel;

class TJFootMarkCell : public TJBaseCell, public QMBtnActionDelegate, public QMPersonalDelegate {
public:
    static constexpr const char* kReuseIdentifier = "TJFootMarkCell";
    static constexpr double kStripHeight = QMReaderRowParts::kStripHeight;
    static constexpr double kFoldHeight = 120;
    // Seven lines fill the folded 120 pt.
    static constexpr double kMaximumLineHeight = 120.0 / 7.0;
    static constexpr double kFontSize = 15;
    static constexpr double kTextTopGap = 13;
    static constexpr double kFoldButtonSize = QMReaderRowParts::kFoldButtonSize;
    static constexpr const char* kOpenImageName = QMReaderRowParts::kOpenImageName;
    static constexpr const char* kPutAwayImageName = QMReaderRowParts::kPutAwayImageName;

    explicit TJFootMarkCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<TJFootMarkCell> create(std::string reuseIdentifier = kReuseIdentifier);

    // Fills the row. `topBtnType` is not used: the header always has the follow kind.
    void refreshCellWithModel(const QMBaseModel& model, unsigned long topBtnType, const std::optional<std::string>& date,
                              const std::string& contentString, std::int64_t praise, std::int64_t step,
                              unsigned long shareBtnType, bool like, bool unlike, std::int64_t reviewAmountString,
                              const ui::IndexPath& indexPath);
    // The phone-only fold step of a fill.
    void onlyIphoneThisWay();
    void setAttentionBtnHidden();
    void addBookName(const std::string& bookName, const std::string& chapterTitle);
    // The fold button's action.
    void closeContentLabel();

    // From the action bar and the header: relayed to the owner.
    void praiseBtnClick() override;
    void stepBtnClick() override;
    void answerBtnClick() override;
    void shareBtnClick() override;
    void jumpToPersonalViewController() override;
    void attentionTheReader(bool selected) override;

    std::shared_ptr<TJFootMarkCellDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TJFootMarkCellDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    bool isClosed() const { kMainQueue.check(); return m_isClosed; }
    void setIsClosed(bool closed) { kMainQueue.check(); m_isClosed = closed; }
    bool isExist() const { kMainQueue.check(); return m_isExist; }
    void setIsExist(bool exist) { kMainQueue.check(); m_isExist = exist; }
    const ui::IndexPath& indexPath() const { kMainQueue.check(); return m_indexPath; }
    ui::Size csize() const { kMainQueue.check(); return m_csize; }

    // Nothing before the first fill (the fold button: before a text first needs it).
    const std::shared_ptr<QMPersonalView>& personalView() const { kMainQueue.check(); return m_parts.personalView; }
    const std::shared_ptr<QMBtnActionView>& actionView() const { kMainQueue.check(); return m_parts.actionView; }
    const std::shared_ptr<ui::View>& topView() const { kMainQueue.check(); return m_parts.topView; }
    const std::shared_ptr<ui::Label>& contentLabel() const { kMainQueue.check(); return m_contentLabel; }
    const std::shared_ptr<ui::Button>& closeBtn() const { kMainQueue.check(); return m_parts.closeBtn; }

    // The width texts are set in: the screen width less 30 pt (less 50 on tablets).
    static double textWidth();
    // The height `text` takes in the 15-pt default font at textWidth().
    static double measureTextHeight(const std::string& text);
    // Tests stand their own measure in for the font's: no text in this font measures
    // exactly the 120-pt fold. An empty function brings the font's back.
    using TextMeasure = std::function<double(const std::string&)>;
    static void setTextMeasure(TextMeasure measure);
    // The attributed text of a row's title or text (font, maximum line height, tail cut).
    static text::AttributedString attributedText(const std::string& text);

    void layoutSubviews() override;
    std::string className() const override { return "TJFootMarkCell"; }

private:
    std::weak_ptr<TJFootMarkCellDelegate> m_delegate;
    ui::IndexPath m_indexPath;
    bool m_isClosed = false;
    bool m_isExist = false;
    ui::Size m_csize;
    QMReaderRowParts m_parts;
    std::shared_ptr<ui::Label> m_contentLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"TJFootMarkCell"};
};

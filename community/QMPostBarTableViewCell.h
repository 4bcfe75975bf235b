#pragma once
// The row of one paragraph comment on a reader's homepage: the reader header (with the
// book after the time), the comment's whole text and the action bar of praise, step-on
// and share. Every tap goes to the weak owner through QMPostBarDelegate with the row's
// index path; the owner sets the strip before each fill and computes the row height.
// Owns its parts, made once and reused by every fill. Main queue only.
#include "frame/comment/QMBtnActionDelegate.h"
#include "frame/comment/QMPersonalDelegate.h"
#include "frame/comment/QMReaderRowParts.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class QMTsukkomi;

// What a paragraph-comment row tells its owner. Every operation is optional.
class QMPostBarDelegate {
public:
    virtual ~QMPostBarDelegate() = default;
    virtual void praiseTheTsukkomiAtindexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void stepOnTsukkomiAtindexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void shareToOtherAPPAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void attentionTsukkomiReaderAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void cancelAttentionTsukkomiReaderAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
    virtual void gotoTsukkomiPersonalIndexPageAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
};

class QMPostBarTableViewCell : public ui::TableViewCell, public QMBtnActionDelegate, public QMPersonalDelegate {
public:
    static constexpr const char* kReuseIdentifier = "QMPostBarTableViewCell";
    static constexpr double kStripHeight = QMReaderRowParts::kStripHeight;
    static constexpr double kFontSize = 15;
    // Where the text starts with and without the strip.
    static constexpr double kTextTop = 78;
    static constexpr double kFirstTextTop = 68;

    explicit QMPostBarTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<QMPostBarTableViewCell> create(std::string reuseIdentifier = kReuseIdentifier);

    void refreshCellWithModel(const QMTsukkomi& model, const ui::IndexPath& indexPath);
    void setAttentionBtnHidden();
    void addBookName(const std::string& bookName, const std::string& chapterTitle);

    // From the action bar and the header: relayed to the owner.
    void praiseBtnClick() override;
    void stepBtnClick() override;
    void shareBtnClick() override;
    void attentionTheReader(bool selected) override;
    void jumpToPersonalViewController() override;

    std::shared_ptr<QMPostBarDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QMPostBarDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    bool isExist() const { kMainQueue.check(); return m_isExist; }
    void setIsExist(bool exist) { kMainQueue.check(); m_isExist = exist; }
    const ui::IndexPath& indexPath() const { kMainQueue.check(); return m_indexPath; }

    const std::shared_ptr<QMPersonalView>& personalView() const { kMainQueue.check(); return m_parts.personalView; }
    const std::shared_ptr<QMBtnActionView>& actionView() const { kMainQueue.check(); return m_parts.actionView; }
    const std::shared_ptr<ui::View>& topView() const { kMainQueue.check(); return m_parts.topView; }
    const std::shared_ptr<ui::Label>& contentLabel() const { kMainQueue.check(); return m_contentLabel; }

    // The height a comment's text takes in the row.
    static double measureTextHeight(const std::string& text);

    void layoutSubviews() override;
    std::string className() const override { return "QMPostBarTableViewCell"; }

private:
    std::weak_ptr<QMPostBarDelegate> m_delegate;
    ui::IndexPath m_indexPath;
    bool m_isExist = false;
    QMReaderRowParts m_parts;
    std::shared_ptr<ui::Label> m_contentLabel;
    static constexpr ns::MainQueueChecker kMainQueue{"QMPostBarTableViewCell"};
};

#pragma once
// A download row: the book's name and a start/stop button whose image spins while the
// book downloads, with the percentage fetched laid over it; a finished book hides the
// button. Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "library/download/QMDownloadDelegate.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class QMDownloadTableViewCell : public TJBaseCell {
public:
    // Row kinds.
    enum BtnType : int { kBtnStopped = 0, kBtnDownloading = 1, kBtnDone = 2 };

    static constexpr const char* kDownloadImageName = "book_download";
    static constexpr const char* kStoppedImageName = "bookshelf_download";
    static constexpr const char* kRotateImageName = "bookshelf_rotate";
    static constexpr const char* kRotationKey = "rotation";

    explicit QMDownloadTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                     std::string reuseIdentifier = {});

    // `progress` is not shown: the percentage comes only from setDownloadProgress.
    void refreshCellWithName(const std::string& name, int btnType, double progress, const ui::IndexPath& indexPath);
    void downloadBtnClicked(const std::shared_ptr<ui::Button>& button);
    // Below 1: "%.0f%%" of progress x 100; 1 or more: the spin stops and the button hides.
    void setDownloadProgress(double progress);
    void rotate(ui::View& view);
    void stopAnimating(ui::View& view);

    void setDelegate(std::weak_ptr<QMDownloadDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    std::shared_ptr<QMDownloadDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }

    const std::shared_ptr<ui::Label>& nameLabel() const { kMainQueue.check(); return m_nameLabel; }
    const std::shared_ptr<ui::Button>& downloadBtn() const { kMainQueue.check(); return m_downloadBtn; }
    const std::shared_ptr<ui::Label>& progressLabel() const { kMainQueue.check(); return m_progressLabel; }
    const ui::IndexPath& indexPath() const { kMainQueue.check(); return m_indexPath; }
    bool isAnimating() const { kMainQueue.check(); return m_isAnimating; }

    std::string className() const override { return "QMDownloadTableViewCell"; }

private:
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Button> m_downloadBtn;
    std::shared_ptr<ui::Label> m_progressLabel;
    ui::IndexPath m_indexPath{};
    bool m_isAnimating = false;
    std::weak_ptr<QMDownloadDelegate> m_delegate;
    static constexpr ns::MainQueueChecker kMainQueue{"QMDownloadTableViewCell"};
};

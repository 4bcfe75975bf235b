#include "store/detail/QMBookDetailViewController.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/store/QMCommonManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/UIFactory.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "library/catalogue/TJLibraryImages.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "reader/screen/TJReaderController.h"
#include "store/StoreParameters.h"

namespace {

constexpr double kCoverWidth = 75;
constexpr double kCoverHeight = 100;
constexpr double kRowHeight = 44;

} // namespace

void QMBookDetailViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    view()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
}

void QMBookDetailViewController::viewWillAppear(bool animated)
{
    SubBaseViewController::viewWillAppear(animated);
    loadBookInfo();
}

void QMBookDetailViewController::loadBookInfo()
{
    if (m_loading) return;
    m_loading = true;
    if (!m_book) loadingView()->startAnimating();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto finish = [weakSelf]() -> std::shared_ptr<QMBookDetailViewController> {
        auto self = std::dynamic_pointer_cast<QMBookDetailViewController>(weakSelf.lock());
        if (!self) return nullptr;
        self->m_loading = false;
        self->loadingView()->stopAnimating();
        return self;
    };
    nlohmann::json params = {{"book_id", m_bookID}};
    addReaderParameters(params);
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kInfoPath,
        [finish](const nlohmann::json& data) {
            auto self = finish();
            if (!self) return;
            const auto info = data.is_object() ? data.value("book_info", nlohmann::json()) : nlohmann::json();
            if (!info.is_object() || QMSafeString(info, "book_id").empty()) {
                if (!self->m_book) self->showLoadFailed();
                return;
            }
            auto book = std::make_shared<QMBook>(info);
            // Whether the book stands on a shelf, and which, come beside the book.
            if (data.contains("is_inshelf")) book->is_inshelf = QMSafeString(data, "is_inshelf");
            if (data.contains("is_inshelf_id")) book->is_inshelf_id = QMSafeString(data, "is_inshelf_id");
            if (data.contains("is_buy")) book->is_buy = QMSafeString(data, "is_buy");
            self->m_book = std::move(book);
            self->showBook();
        },
        [finish](const QMRequestFailure&) {
            auto self = finish();
            if (self && !self->m_book) self->showLoadFailed();
        });
}

void QMBookDetailViewController::showLoadFailed()
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    failedView()->clickedRefreshAgain([weakSelf] {
        if (auto self = std::dynamic_pointer_cast<QMBookDetailViewController>(weakSelf.lock())) self->loadBookInfo();
    });
    setFailedViewHidden(false);
}

void QMBookDetailViewController::showBook()
{
    if (m_contentView) m_contentView->removeFromSuperview();
    const double width = ns::Device::current().screenWidth();
    const double margin = ns::Device::current().isPad() ? 25 : 15;
    m_contentView = std::make_shared<ui::View>(ui::Rect{0, 0, width, view()->bounds().size.height});
    m_contentView->setAccessibilityIdentifier("book_detail");

    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kCoverHeight + 30});
    header->setBackgroundColor(ui::Color::white());
    auto cover = ui::ImageView::create(TJLibraryImages::imageNamed("General_BookCover_S"));
    cover->setFrame({margin, 15, kCoverWidth, kCoverHeight});
    header->addSubview(cover);
    const double textLeft = margin + kCoverWidth + 12;
    const double textWidth = width - textLeft - margin;
    auto name = UIFactory::labelWithFrame({textLeft, 18, textWidth, 20}, QMSafeString(m_book->book_name), 17,
                                          ui::Color::black(), text::TextAlignment::Left);
    name->setAccessibilityIdentifier("book_name");
    header->addSubview(name);
    header->addSubview(UIFactory::labelWithFrame({textLeft, 46, textWidth, 16}, QMSafeString(m_book->author_name), 13,
                                                 DefaultColor::defaultTextColor(), text::TextAlignment::Left));
    const std::string status = QMSafeString(m_book->up_status) == "1" ? "完结" : "连载";
    header->addSubview(UIFactory::labelWithFrame({textLeft, 68, textWidth, 16},
                                                 status + " | " + QMSafeString(m_book->total_word_count) + "字", 13,
                                                 DefaultColor::defaultTextColor(), text::TextAlignment::Left));
    m_contentView->addSubview(header);

    // The catalogue row: the number of chapters, a tap opens the catalogue.
    auto row = ui::Button::create({0, header->frame().size.height + 10, width, kRowHeight});
    row->setBackgroundColor(ui::Color::white());
    row->setAccessibilityIdentifier(kCatalogueRowName);
    row->addSubview(UIFactory::labelWithFrame({margin, 0, 80, kRowHeight}, kCatalogueRowTitle, 15, ui::Color::black(),
                                              text::TextAlignment::Left));
    row->addSubview(UIFactory::labelWithFrame({width - margin - 150, 0, 150, kRowHeight},
                                              "共" + QMSafeString(m_book->chapter_amount) + "章", 13,
                                              DefaultColor::defaultTextColor(), text::TextAlignment::Right));
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    row->addAction(ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = std::dynamic_pointer_cast<QMBookDetailViewController>(weakSelf.lock())) self->openCatalogue();
    });
    m_contentView->addSubview(row);

    const double introTop = row->frame().origin.y + kRowHeight + 10;
    auto intro = UIFactory::laeblWithFrame({margin, introTop, width - 2 * margin, 0},
                                           QMSafeString(m_book->book_description).empty()
                                               ? QMSafeString(m_book->book_introduce)
                                               : QMSafeString(m_book->book_description),
                                           14, DefaultColor::defaultTextColor());
    m_contentView->addSubview(intro);
    view()->addSubview(m_contentView);
}

void QMBookDetailViewController::openCatalogue()
{
    if (!m_book) return;
    auto navigation = navigationController();
    if (!navigation) return;
    auto catalogue = std::make_shared<QMCatalogueViewController>();
    catalogue->setBook(m_book);
    catalogue->setIsInReader(false);
    catalogue->setDelegate(std::dynamic_pointer_cast<QMBookDetailViewController>(shared_from_this()));
    qmPushViewController(*navigation, catalogue);
}

void QMBookDetailViewController::selectCatalogueAtIndex(std::int64_t readIndex)
{
    if (!m_book) return;
    const std::string bookId = QMSafeString(m_book->book_id);
    QMCommonManager::saveCurrentChapter(readIndex, bookId);
    QMCommonManager::saveCurrentPage(std::string(QMCommonManager::kFirstPageRange), bookId);
    pushReader();
}

void QMBookDetailViewController::selectBookmarkAtIndex(std::int64_t chapterIndex, const std::string& range)
{
    if (!m_book) return;
    const std::string bookId = QMSafeString(m_book->book_id);
    QMCommonManager::saveCurrentChapter(chapterIndex, bookId);
    QMCommonManager::saveCurrentPage(range, bookId);
    pushReader();
}

void QMBookDetailViewController::pushReader()
{
    auto navigation = navigationController();
    if (!navigation) return;
    auto reader = std::make_shared<TJReaderController>();
    reader->setBook(m_book);
    reader->setIsFromCatalogue(true);
    navigation->pushViewController(reader, ui::Animated::Yes);
}

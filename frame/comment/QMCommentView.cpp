/*
 * Runs a text composer that slides with the keyboard: a fixed upper part with the field and a
 * header line, and a lower part that holds either the quick-reply table or the kaomoji panel
 * shared through YWZManager. setDataArray builds the views, show puts them over a dimmed
 * background in the key window, and confirm or cancel ends in dismiss. The selected states of the
 * two header buttons record which lower part is open; both the tap handlers and
 * keyboardFrameChange read and write them, so the order of those steps matters. Text length is
 * measured in UTF-16 units throughout.
 */
#include "frame/comment/QMCommentView.h"

#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMSearchDAL.h"
#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/comment/YWZManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <utility>
#include <nlohmann/json.hpp>

// The keyboard observer is added here and not in the constructor because it needs a weak pointer
// to an owned object. It lives as long as the composer, shown or not; dismiss leaves it in place.
std::shared_ptr<QMCommentView> QMCommentView::create()
{
    kMainQueue.check();
    auto composer = std::make_shared<QMCommentView>();
    std::weak_ptr<QMCommentView> weak = composer;
    composer->m_keyboardObserver = ns::NotificationCenter::defaultCenter().addObserver(
        ui::kKeyboardWillChangeFrameNotification, [weak](const ns::Notification& notification) {
            if (auto self = weak.lock()) self->keyboardFrameChange(notification);
        });
    return composer;
}

QMCommentView::QMCommentView()
    : ui::View(ui::Rect{0, layout::screenHeight() - kPanelHeight, layout::screenWidth(), kPanelHeight})
{
    // The table and the kaomoji panel are placed at y = kPanelHeight, just below the collapsed
    // composer. Clipping hides them until the frame grows.
    setClipsToBounds(true);
}

QMCommentView::~QMCommentView() = default;

std::shared_ptr<QMCommentView> QMCommentView::self()
{
    return std::static_pointer_cast<QMCommentView>(shared_from_this());
}

// Also the way the views get built: even an empty array runs initSubviews, which show relies on
// before it touches the text view and the buttons.
void QMCommentView::setDataArray(std::vector<std::string> dataArray)
{
    kMainQueue.check();
    m_dataArray = std::move(dataArray);
    initSubviews();
}

// Can run again with new data: each view is made only while its member is null, and what depends
// on the mode or the data is set again on every run. The title and the length limit are taken from
// m_answerComment here, so the mode has to be set before this runs.
void QMCommentView::initSubviews()
{
    kMainQueue.check();
    const double w = layout::screenWidth();
    const double width = bounds().size.width;
    std::weak_ptr<QMCommentView> weak = self();
    setBackgroundColor(DefaultColor::defaultBackgroundColor());

    if (!m_cancelBtn) {
        m_cancelBtn = ui::Button::create(ui::Rect{15, 2.5, 40, 40});
        m_cancelBtn->setImage(QMCommunityIcons::imageNamed(kCancelImageName));
        m_cancelBtn->setAccessibilityIdentifier(kCancelImageName);
        // The picture sits at the button's left edge.
        if (auto image = m_cancelBtn->currentImage())
            m_cancelBtn->contentEdgeInsets = ui::EdgeInsets{0, 0, 0, std::max(0.0, 40 - image->size().width)};
        m_cancelBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto composer = weak.lock()) composer->cancelBtnClicked();
        });
        addSubview(m_cancelBtn);
    }
    if (!m_confirmBtn) {
        m_confirmBtn = ui::Button::create(ui::Rect{0, 0, 40, 40});
        // A 40-point button centred at w - 35 ends at w - 15, which mirrors the 15-point left
        // margin of the cancel button. Both are centred on y = 22.5.
        m_confirmBtn->setCenter(ui::Point{w - 35, 22.5});
        m_confirmBtn->setImage(QMCommunityIcons::imageNamed(kConfirmImageName));
        m_confirmBtn->setAccessibilityIdentifier(kConfirmImageName);
        // The picture sits at the button's right edge.
        if (auto image = m_confirmBtn->currentImage())
            m_confirmBtn->contentEdgeInsets = ui::EdgeInsets{0, std::max(0.0, 40 - image->size().width), 0, 0};
        m_confirmBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto composer = weak.lock()) composer->confirmBtnClicked();
        });
        addSubview(m_confirmBtn);
    }
    if (!m_titleLabel) {
        m_titleLabel = ui::Label::create(ui::Rect{0, 0, 100, 30});
        m_titleLabel->setCenter(ui::Point{w / 2, 22.5});
        m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(17));
        m_titleLabel->setTextAlignment(text::TextAlignment::Center);
        addSubview(m_titleLabel);
    }
    m_titleLabel->setText(m_answerComment ? kReplyTitle : kTsukkomiTitle);
    m_maxLenght = m_answerComment ? kReplyMaxLength : kTsukkomiMaxLength;

    if (!m_textView) {
        m_textView = ui::TextView::create(ui::Rect{15, 45, width - 30, 75});
        m_textView->setBorderWidth(0.5);
        m_textView->setBorderColor(DefaultColor::defaultBoarderColor());
        m_textView->textContainerInset = ui::EdgeInsets{11, 10, 0, 10};
        m_textView->font = UIFontCategory::defaultFontWithSize(15);
        m_textView->setBackgroundColor(ui::Color::white());
        addSubview(m_textView);
    }
    if (!m_headView) {
        m_headView = ui::View::create(ui::Rect{0, kHeaderY, width, kHeaderHeight});
        m_headView->setBackgroundColor(ui::Color::white());
        addSubview(m_headView);
    }
    // Needs m_headView, so it comes after the block that makes it.
    createHeaderView();

    // There is one kaomoji panel for all composers. Adding it here takes it out of any view that
    // held it before; it keeps its own size and only its origin is set.
    auto panel = YWZManager::shareInstance()->bottomView();
    panel->setFrame(ui::Rect{0, kPanelHeight, panel->frame().size.width, panel->frame().size.height});
    addSubview(panel);

    // Without quick replies there is no table, so the other methods test m_tableView before they
    // use it.
    if (!m_dataArray.empty()) {
        if (!m_tableView) {
            m_tableView = ui::TableView::create(ui::Rect{0, kPanelHeight, width, YWZManager::kPanelHeight});
            m_tableView->setShowsVerticalScrollIndicator(false);
            m_tableView->setBackgroundColor(DefaultColor::rgb255(235, 235, 235));
            m_tableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
            m_tableView->registerClass(kCellIdentifier, [] {
                return ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
            });
            m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
            m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
        }
        addSubview(m_tableView);
        // The table and the kaomoji panel share the same place below the upper part. The table
        // must be in front, as it is the lower part shown by default.
        bringSubviewToFront(m_tableView);
    }
}

void QMCommentView::createHeaderView()
{
    kMainQueue.check();
    const double w = layout::screenWidth();
    std::weak_ptr<QMCommentView> weak = self();
    if (!m_headerLabel) {
        auto line = ui::View::create(ui::Rect{0, 0, m_headView->bounds().size.width, 0.5});
        line->setBackgroundColor(DefaultColor::defaultBoarderColor());
        m_headView->addSubview(line);

        // The three header items meet without gaps. On a 375-point screen the label runs from 15
        // to 280, the more button from 280 to 330 and the kaomoji button from 330 to 375.
        m_headerLabel = ui::Label::create(ui::Rect{15, 0.5, w - 110, 37.5});
        m_headerLabel->setTextColor(DefaultColor::defaultTextColor());
        m_headerLabel->setFont(UIFontCategory::defaultFontWithSize(14));
        // The label has to accept touches, or its tap recognizer would not fire.
        m_headerLabel->setUserInteractionEnabled(true);
        m_headerLabel->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
            if (auto composer = weak.lock()) composer->selectComment();
        }));
        m_headView->addSubview(m_headerLabel);
    }
    // NOTE: with no quick reply stored the line stays empty (there is no first one to show).
    m_headerLabel->setText(m_dataArray.empty()
                               ? std::string()
                               : QMFormat(m_answerComment ? kReplyHeaderFormat : kTsukkomiHeaderFormat,
                                          {m_dataArray.front()}));

    // Made only when there are quick replies to list, and not removed if a later array is empty.
    // Code elsewhere therefore checks this pointer and not the data.
    if (!m_moreBtn && !m_dataArray.empty()) {
        m_moreBtn = ui::Button::create(ui::Rect{w - 95, 0, 50, kHeaderHeight});
        m_moreBtn->setTitle(std::string(kMoreTitle));
        m_moreBtn->setTitle(std::string(kPutAwayTitle), ui::ControlStateSelected);
        m_moreBtn->setTitleColor(DefaultColor::defaultGreenColor());
        m_moreBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(14));
        m_moreBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto composer = weak.lock()) composer->showMore();
        });
        m_headView->addSubview(m_moreBtn);
    }
    if (!m_ywzBtn) {
        m_ywzBtn = ui::Button::create(ui::Rect{w - 45, 0, 45, kHeaderHeight});
        m_ywzBtn->setImage(QMCommunityIcons::imageNamed(kYanTextImageName));
        m_ywzBtn->setImage(QMCommunityIcons::imageNamed(kKeyboardImageName), ui::ControlStateSelected);
        m_ywzBtn->setAccessibilityIdentifier(kYanTextImageName);
        m_ywzBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto composer = weak.lock()) composer->changeInput();
        });
        m_headView->addSubview(m_ywzBtn);
    }
}

// Opens the composer, and can be called again after dismiss. The views are built first if there is
// no data yet, then the frame, placeholder, text and button states of the last showing are reset,
// and the picker and the text observer are connected to this composer.
void QMCommentView::show()
{
    kMainQueue.check();
    auto keep = self();
    // Stored replies are read only while the array is empty; an array set by the owner is kept.
    // With none stored, the call still builds the views used below.
    if (m_dataArray.empty()) setDataArray(QMSearchDAL::getAllKeyWithType(kQuickReplySearchType));

    const double w = layout::screenWidth();
    const double h = layout::screenHeight();
    // The last showing may have left the composer at its full height, so it starts again collapsed
    // at the bottom of the screen.
    setFrame(ui::Rect{frame().origin.x, h - kPanelHeight, frame().size.width, kPanelHeight});

    m_defaultText = m_answerComment ? QMFormat(kReplyPlaceholderFormat, {m_readerName}) : kTsukkomiPlaceholder;
    if (!m_messageLabel) {
        m_messageLabel = ui::Label::create(ui::Rect{14, 12, m_textView->bounds().size.width - 20, 15});
        m_messageLabel->setFont(UIFontCategory::defaultFontWithSize(15));
        m_messageLabel->setTextColor(DefaultColor::defaultTextColor());
    }
    m_messageLabel->setText(m_defaultText);
    // The placeholder lives inside the text view. textViewChange takes it out again below if there
    // is restored text.
    m_textView->addSubview(m_messageLabel);

    if (!m_backView) {
        m_backView = ui::View::create(ui::Rect{0, 0, w, h});
        m_backView->setBackgroundColor(ui::Color::black());
        m_backView->setAlpha(0.5);
        std::weak_ptr<QMCommentView> weak = keep;
        m_backView->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
            if (auto composer = weak.lock()) composer->dismiss();
        }));
    }
    if (auto window = ui::Window::keyWindow()) {
        // The background goes in first so that the composer lies above it and gets its own taps,
        // while a tap beside it dismisses.
        window->addSubview(m_backView);
        window->addSubview(keep);
    }
    m_shown = true;

    // The field must already be in the window to take the focus. The keyboard that follows moves
    // the composer through keyboardFrameChange.
    m_textView->becomeFirstResponder();
    // Text kept back by confirmBtnClicked is restored once and the store emptied. In other cases
    // this clears the field, so cancelled text doesn't return.
    m_textView->setText(std::exchange(m_unsent, {}));
    // Called by hand because the observer for text changes is added only further down.
    textViewChange();

    if (m_moreBtn) m_moreBtn->setSelected(false);
    m_ywzBtn->setSelected(false);
    // The picker is shared and reports to one delegate at a time, so each showing claims it anew.
    YWZManager::shareInstance()->setDelegate(std::static_pointer_cast<YTextDelegate>(keep));
    if (m_tableView) m_tableView->reloadData();
    std::weak_ptr<QMCommentView> weak = keep;
    m_textObserver = ns::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, m_textView, [weak](const ns::Notification&) {
            if (auto composer = weak.lock()) composer->textViewChange();
        });
}

// Closes the composer but keeps its views and any unsent text for the next show. Only the text
// observer is dropped.
void QMCommentView::dismiss()
{
    kMainQueue.check();
    // Leaving the window may release the last other reference, so this one keeps the object alive
    // to the end of the method.
    auto keep = self();
    auto picker = YWZManager::shareInstance();
    // Another composer may have claimed the picker since, and its claim must stand. The cast is
    // needed to compare addresses of the same base class.
    if (picker->delegate().get() == static_cast<YTextDelegate*>(this)) picker->setDelegate({});
    if (m_backView) m_backView->removeFromSuperview();
    removeFromSuperview();
    m_shown = false;
    if (m_textView) m_textView->resignFirstResponder();
    m_textObserver.reset();
}

// Follows the keyboard with the keyboard's own duration. When it arrives, the upper part comes to
// rest on its top edge; when it leaves, the composer stands at the bottom with the lower part
// visible.
void QMCommentView::keyboardFrameChange(const ns::Notification& notification)
{
    kMainQueue.check();
    // A notification without an end frame becomes an empty rectangle and is ignored by the height
    // test below.
    const ui::Rect end = ui::Keyboard::endFrame(notification.userInfo).value_or(ui::Rect{});
    if (end.size.height <= 0) return;
    const double duration = ui::Keyboard::animationDuration(notification.userInfo);

    std::weak_ptr<QMCommentView> weak = self();
    ui::View::animate(
        duration,
        [this, end] {
            ui::Rect f = frame();
            // A keyboard whose top edge is at or below the screen's bottom is on its way out.
            if (end.minY() >= layout::screenHeight()) {
                // The keyboard leaves: the composer rests on the bottom of the screen with
                // its lower part showing. NOTE: it takes its full height here, not the
                // height of the moment: a keyboard that leaves before its first arrival
                // has finished would otherwise leave the lower part below the screen.
                f.size.height = kPanelHeight + YWZManager::kPanelHeight;
                f.origin.y = end.minY() - f.size.height;
                setFrame(f);
                const bool moreSelected = m_moreBtn && m_moreBtn->isSelected();
                const bool ywzSelected = m_ywzBtn && m_ywzBtn->isSelected();
                // The keyboard left without either header button asking for it, so the quick-reply
                // table is what comes into view. Selecting the more button makes its title match.
                if (!moreSelected && !ywzSelected && m_moreBtn) m_moreBtn->setSelected(true);
            } else {
                // Only the upper part has to clear the keyboard. With the keyboard's top at y =
                // 500, the composer starts at 500 - kPanelHeight.
                f.origin.y = end.minY() - kPanelHeight;
                setFrame(f);
                if (m_moreBtn) m_moreBtn->setSelected(false);
                if (m_ywzBtn) m_ywzBtn->setSelected(false);
            }
        },
        [weak](bool) {
            // After the move the frame takes its full height with its top unchanged. On arrival
            // this puts the lower part behind the keyboard, ready to be uncovered when it leaves.
            auto composer = weak.lock();
            if (!composer) return;
            ui::Rect f = composer->frame();
            f.size.height = kPanelHeight + YWZManager::kPanelHeight;
            composer->setFrame(f);
        });
}

void QMCommentView::cancelBtnClicked()
{
    kMainQueue.check();
    dismiss();
}

// Checks the trimmed text, hands it to the owner and closes. Empty or overlong text shows a toast
// and leaves the composer open.
void QMCommentView::confirmBtnClicked()
{
    kMainQueue.check();
    // The owner's code or dismiss could release the composer while this method still runs.
    auto keep = self();
    const std::string text = QMTrimWhitespaceAndNewlines(m_textView->text());
    if (text.empty()) {
        QMHandle::showAlertViewWith(kEmptyToast, 0);
        return;
    }
    if (textLength(text) > m_maxLenght) {
        showTooLongToast();
        // The field keeps the part that fits, and nothing is sent until the reader confirms again.
        setTextRemovingPlaceholder(prefixWithinLength(text, m_maxLenght));
        return;
    }
    // The owner's posting gate sends a reader without a bound phone to bind one first
    // and sends nothing: what was typed waits for the composer's return.
    if (!QMPostingGate::isAccountBound()) m_unsent = m_textView->text();
    // The mode picks the one method that is called. With the owner gone nothing is posted, and the
    // composer closes all the same.
    if (auto owner = m_delegate.lock()) {
        if (m_answerComment)
            owner->postCommentContentWith(text, m_indexPath, m_type);
        else
            owner->postComment(text);
    }
    dismiss();
}

void QMCommentView::textViewChange()
{
    kMainQueue.check();
    // The label is made by the first show; before that there is no placeholder to move.
    if (!m_messageLabel) return;
    // The text is tested untrimmed, so a single space already hides the placeholder, although
    // confirm would treat it as empty.
    if (m_textView->text().empty())
        m_textView->addSubview(m_messageLabel);
    else
        m_messageLabel->removeFromSuperview();
}

void QMCommentView::selectComment()
{
    kMainQueue.check();
    if (m_dataArray.empty()) return;
    // Replaces whatever was typed, unlike a kaomoji, which is appended. The length is left for
    // confirm to check.
    setTextRemovingPlaceholder(m_dataArray.front());
}

void QMCommentView::showMore()
{
    kMainQueue.check();
    if (!m_moreBtn) return;
    // The state is flipped before the keyboard is sent away, because keyboardFrameChange reads it
    // to learn who asked for the lower part.
    m_moreBtn->setSelected(!m_moreBtn->isSelected());
    if (m_moreBtn->isSelected()) {
        m_textView->resignFirstResponder();
        if (m_tableView) m_tableView->reloadData();
        // At most one of the two header buttons stays selected, since both lower parts use the
        // same place.
        m_ywzBtn->setSelected(false);
    } else {
        m_textView->becomeFirstResponder();
    }
    // changeInput may have put the kaomoji panel in front, so the table has to be raised again.
    if (m_tableView) bringSubviewToFront(m_tableView);
    // Counted only when the list is opened, not when it is put away, and not in reply mode.
    if (m_moreBtn->isSelected() && !m_answerComment)
        TJEventAnalytics::tj_event(TJEventAnalytics::kPageBullet, {{"send_more", kMoreTitle}});
}

void QMCommentView::changeInput()
{
    kMainQueue.check();
    // Set before the keyboard goes, or keyboardFrameChange would find neither button selected and
    // mark the more button instead.
    m_ywzBtn->setSelected(!m_ywzBtn->isSelected());
    auto panel = YWZManager::shareInstance()->bottomView();
    if (m_ywzBtn->isSelected()) {
        m_textView->resignFirstResponder();
        // The frame is set here too, since no keyboard moves when the quick-reply table was
        // already open. The height is the upper part plus the panel, measured up from the screen's
        // bottom.
        const double height = panel->frame().size.height + kPanelHeight;
        setFrame(ui::Rect{frame().origin.x, layout::screenHeight() - height, frame().size.width, height});
        panel->setFrame(ui::Rect{0, kPanelHeight, panel->frame().size.width, panel->frame().size.height});
        // Added again because another composer may have taken the shared panel in the meantime.
        addSubview(panel);
        bringSubviewToFront(panel);
        if (m_moreBtn) m_moreBtn->setSelected(false);
    } else {
        m_textView->becomeFirstResponder();
        // Only a panel that still belongs to this composer is sent back, behind the table.
        if (panel->superview().get() == this) sendSubviewToBack(panel);
    }
}

// Called by the picker with the chosen kaomoji. It goes at the end of the text, whole or not at
// all: with a limit of 100, a text of 98 and a kaomoji of 5 make 103, so the field stays as it is
// and a toast appears.
void QMCommentView::didSelectItemContnet(const std::string& content)
{
    kMainQueue.check();
    const std::string& current = m_textView->text();
    if (!current.empty()) {
        std::string candidate = current + content;
        if (textLength(candidate) > m_maxLenght) {
            showTooLongToast();
            return;
        }
        m_textView->setText(std::move(candidate));
        return;
    }
    // An empty field takes the kaomoji whatever its length; confirm checks the limit.
    setTextRemovingPlaceholder(content);
}

// Takes the placeholder out directly and so doesn't depend on a change notification for text set
// by code.
void QMCommentView::setTextRemovingPlaceholder(const std::string& text)
{
    m_textView->setText(text);
    if (m_messageLabel) m_messageLabel->removeFromSuperview();
}

void QMCommentView::showTooLongToast() const
{
    QMHandle::showAlertViewWith(withNumber(kTooLongToastFormat, m_maxLenght), 0);
}

// UTF-16 units are neither bytes nor visible characters: 赞 counts 1, though it takes three bytes
// in UTF-8, and an emoji such as 😀 counts 2.
long QMCommentView::textLength(const std::string& text)
{
    kMainQueue.check();
    return static_cast<long>(text::utf16Length(text));
}

std::string QMCommentView::prefixWithinLength(const std::string& text, long maxLength)
{
    kMainQueue.check();
    // Must come before the cast, which would turn a negative limit into a huge one.
    if (maxLength <= 0) return {};
    return text::prefixOfWholeCharacters(text, static_cast<size_t>(maxLength));
}

int QMCommentView::numberOfRowsInSection(ui::TableView&, int)
{
    // Three replies give two rows, one reply gives none. The empty case is apart because it would
    // otherwise come out as -1.
    kMainQueue.check();
    // The first quick reply stands in the header line; the table lists the others.
    return m_dataArray.empty() ? 0 : static_cast<int>(m_dataArray.size()) - 1;
}

std::shared_ptr<ui::TableViewCell> QMCommentView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
    const auto& content = cell->contentView();
    // A reused cell still carries the label and lines of its earlier row, which would show through
    // the new ones. The list is held in a local variable while the views are taken out.
    for (auto subviews = content->subviews(); auto& view : subviews) view->removeFromSuperview();
    cell->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    const double w = layout::screenWidth();
    auto label = ui::Label::create(ui::Rect{15, 0, w - 30, kRowHeight});
    label->setTextColor(DefaultColor::defaultTextColor());
    label->setFont(UIFontCategory::defaultFontWithSize(14));
    // Row 0 shows item 1, because item 0 is in the header line. didSelectRowAtIndexPath uses the
    // same shift, and the two must stay in step.
    const size_t item = static_cast<size_t>(indexPath.row) + 1;
    label->setText(item < m_dataArray.size() ? m_dataArray[item] : std::string());
    content->addSubview(label);
    auto bottom = ui::View::create(ui::Rect{0, 37.5, w, 0.5});
    bottom->setBackgroundColor(DefaultColor::defaultBoarderColor());
    content->addSubview(bottom);
    // Each row draws its lower line, which also parts it from the next one, so only the first row
    // needs an upper line.
    if (indexPath.row == 0) {
        auto top = ui::View::create(ui::Rect{0, 0, w, 0.5});
        top->setBackgroundColor(DefaultColor::defaultBoarderColor());
        content->addSubview(top);
    }
    return cell;
}

double QMCommentView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return kRowHeight;
}

void QMCommentView::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    tableView.deselectRowAtIndexPath(indexPath, true);
    const size_t item = static_cast<size_t>(indexPath.row) + 1;
    // An index past the end, possible if the array changed after the table was loaded, is ignored.
    // A valid one replaces the field's text.
    if (item < m_dataArray.size()) setTextRemovingPlaceholder(m_dataArray[item]);
}

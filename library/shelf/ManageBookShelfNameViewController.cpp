/*
 * Lists the reader's shelves with an edit button each and, while there is room, a last row that
 * adds one. Both edits open the same input pop-up, whose tag tells a rename from an add when
 * inputView receives the text. The change is then posted through QMStateChange together with a
 * check that reads the server's shelf list when the answer does not settle it. Only a confirmed
 * change reaches the shelf objects, the local store and the table; an outcome that stays unknown
 * is reported to TJShelfModelManager.
 */
#include "library/shelf/ManageBookShelfNameViewController.h"

#include "core/dal/QMBookShelfDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMStateChange.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "library/shelf/QMShelfAnswers.h"
#include "library/shelf/TJShelfImages.h"
#include "library/shelf/TJShelfModelManager.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using nlohmann::json;
using Verdict = QMStateChange::Verdict;

Verdict ManageBookShelfNameViewController::renameVerdict(const json& data, const std::string& shelfId,
                                                         const std::string& oldName, const std::string& newName)
{
    kMainQueue.check();
    return QMReadBack::shelfRenamed(data, shelfId, oldName, newName);
}

std::pair<Verdict, json> ManageBookShelfNameViewController::addVerdict(const json& data, const std::vector<std::string>& heldIds,
                                                                        const std::string& shelfName)
{
    kMainQueue.check();
    return QMReadBack::shelfAdded(data, heldIds, shelfName);
}

// Must agree with numberOfRowsInSection. One shelf gives two rows and two shelves give three, the
// last being the add row; at the maximum the add row is gone, so the height stays at three rows.
double ManageBookShelfNameViewController::tableHeightForShelfCount(size_t shelfCount)
{
    kMainQueue.check();
    return shelfCount == kMaxShelfCount ? 3 * kRowHeight : static_cast<double>(shelfCount + 1) * kRowHeight;
}

void ManageBookShelfNameViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    m_qmTableView = ui::TableView::create({0, 0, layout::screenWidth(), tableHeightForShelfCount(m_bookShelfArr.size())});
    m_qmTableView->setBounces(false);
    auto self = std::static_pointer_cast<ManageBookShelfNameViewController>(shared_from_this());
    setUpListTable(
        *m_qmTableView, std::static_pointer_cast<ui::TableViewDataSource>(self),
        std::static_pointer_cast<ui::TableViewDelegate>(self), {"", false});
    view()->addSubview(m_qmTableView);
}

int ManageBookShelfNameViewController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    // A reader has at most three shelves; more from the server show the first three.
    if (m_bookShelfArr.size() > 2) return 3;
    return static_cast<int>(m_bookShelfArr.size()) + 1;
}

std::shared_ptr<ui::TableViewCell> ManageBookShelfNameViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                          const ui::IndexPath& path)
{
    kMainQueue.check();
    // The old subviews are copied into a vector before they are removed, so that the removals do
    // not change the sequence being walked.
    auto cell = table.dequeueReusableCell("ManageShelfCell", path);
    // The row's content is rebuilt on every draw.
    for (const auto& view : std::vector<ui::View::Ptr>(cell->contentView()->subviews())) view->removeFromSuperview();
    const bool pad = ns::Device::current().isPad();
    auto label = ui::Label::create({pad ? 25.0 : 15.0, 0, layout::screenWidth() - 100, kRowHeight});
    label->setFont(UIFontCategory::defaultFontWithSize(pad ? 16 : 15));
    const auto row = static_cast<size_t>(path.row);
    // With two shelves, rows 0 and 1 are shelves and row 2 is the add row. Without an add row
    // every row takes this branch, and the inner test keeps the index within the list.
    if (!hasAddRow() || row < m_bookShelfArr.size()) {
        if (row < m_bookShelfArr.size()) label->setText(QMSafeString(m_bookShelfArr[row]->shelf_name));
        auto edit = ui::Button::create();
        // Distance from the screen's right edge to the button's centre: 27 on a phone, 37 on a
        // pad. On a phone 375 wide the 44-point button starts at 375 - 27 - 22 = 326 and its
        // centre is at 348.
        const double right = 22 + (pad ? 15 : 5);
        edit->setFrame({layout::screenWidth() - right - 22, kRowHeight / 2 - 22, 44, 44});
        edit->setImage(TJShelfImages::imageNamed(kEditImageName));
        edit->imageEdgeInsets = {8, 6, 8, 10};
        // Carries the row to tapGest, which subtracts the same base: row 1 is sent as base + 1 and
        // comes back as 1.
        edit->setTag(kEditButtonTagBase + path.row);
        edit->setAccessibilityIdentifier("shelf_edit_" + std::to_string(path.row));
        // The button ends up inside a table this controller owns, so a strong pointer in its
        // action would form a cycle.
        std::weak_ptr<ManageBookShelfNameViewController> weak =
            std::static_pointer_cast<ManageBookShelfNameViewController>(shared_from_this());
        edit->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->tapGest(sender.tag());
        });
        cell->contentView()->addSubview(edit);
    } else {
        label->setText(kAddRowTitle);
    }
    cell->contentView()->addSubview(label);
    auto line = ui::View::create({0, kRowHeight - 0.5, layout::screenWidth(), 0.5});
    line->setBackgroundColor(DefaultColor::defaultLineColor());
    cell->contentView()->addSubview(line);
    return cell;
}

void ManageBookShelfNameViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(path, true);
    // A tap on a shelf's row does nothing more; shelves are edited through their button alone.
    if (!hasAddRow() || static_cast<size_t>(path.row) < m_bookShelfArr.size()) return;
    // A reader without a stored grade counts as "" and gets the notice instead of the input.
    if (QMUserBase::shareInstance()->vip_lv.value_or("") == kTopVipGrade) {
        openInput(kAddInputTag);
    } else {
        QMHandle::showAlertViewWith(kNotVipText);
    }
}

void ManageBookShelfNameViewController::tapGest(int buttonTag)
{
    kMainQueue.check();
    // Kept in a member because the pop-up hands back only itself and the text, not the row it was
    // opened for.
    m_changeIndex = buttonTag - kEditButtonTagBase;
    openInput(kRenameInputTag);
}

void ManageBookShelfNameViewController::openInput(int tag)
{
    m_inputView = QMInputView::initWithType(false);
    m_inputView->delegate = std::static_pointer_cast<ManageBookShelfNameViewController>(shared_from_this());
    // Has to be set before the text comes back: inputView treats any tag other than the rename one
    // as an add.
    m_inputView->setTag(tag);
    m_inputView->show();
}

void ManageBookShelfNameViewController::inputView(QMInputView& popUp, const std::string& text)
{
    kMainQueue.check();
    if (text.empty()) {
        QMHandle::showAlertViewWith(kEmptyNameText);
        return;
    }
    if (popUp.tag() == kRenameInputTag) {
        // A stale index (the list changed under the pop-up) renames nothing.
        if (m_changeIndex < 0 || static_cast<size_t>(m_changeIndex) >= m_bookShelfArr.size()) return;
        updateShelfNameWith(m_bookShelfArr[static_cast<size_t>(m_changeIndex)], text);
    } else {
        addBookshelf(text);
    }
}

void ManageBookShelfNameViewController::updateShelfNameWith(const std::shared_ptr<BookShelf>& shelf, const std::string& shelfName)
{
    kMainQueue.check();
    if (!shelf) return;
    std::weak_ptr<ManageBookShelfNameViewController> weak =
        std::static_pointer_cast<ManageBookShelfNameViewController>(shared_from_this());
    const std::string shelfId = QMSafeString(shelf->shelf_id);
    // A rename whose answer is lost is told by the shelf's name in the server's list.
    auto check = QMStateChange::readCheck(kShelfListPath, json::object(),
                                          [shelfId, oldName = QMSafeString(shelf->shelf_name), shelfName](const json& data) {
                                              // The old name was copied when the check was built,
                                              // since the success handler overwrites the one in
                                              // the shelf object.
                                              return renameVerdict(data, shelfId, oldName, shelfName);
                                          });
    QMStateChange::post(json({{"shelf_id", shelfId}, {"shelf_name", shelfName}}), kRenamePath, std::move(check),
                        {[weak, shelf, shelfName](const json&) {
                             // The handler owns the shelf, so the object and the store are updated
                             // even if the screen has gone; only the reload needs the controller.
                             shelf->shelf_name = shelfName;
                             QMBookShelfDAL::alterTableWithBookShelf(*shelf);
                             if (auto self = weak.lock(); self && self->m_qmTableView) self->m_qmTableView->reloadData();
                         },
                         [shelfId](const QMRequestFailure& failure) {
                             // Other failures leave the shelf as it was. Only an unknown outcome
                             // puts the local name in doubt, and just for this one shelf.
                             if (failure.outcome() == QMChangeOutcome::NotKnown)
                                 TJShelfModelManager::shelvesUnknown({shelfId});
                         }});
}

void ManageBookShelfNameViewController::addBookshelf(const std::string& shelfName)
{
    kMainQueue.check();
    std::weak_ptr<ManageBookShelfNameViewController> weak =
        std::static_pointer_cast<ManageBookShelfNameViewController>(shared_from_this());
    // The ids held before the request is sent; a shelf of the server's list that is not among them
    // can be the new one.
    std::vector<std::string> heldIds;
    for (const auto& shelf : m_bookShelfArr)
        if (shelf) heldIds.push_back(QMSafeString(shelf->shelf_id));
    // An add whose answer is lost is told by the server's list: the one shelf of that
    // name it holds beyond the shelves known here is the new one, taken as the answer's.
    QMStateChange::Check check = [heldIds, shelfName](const QMRequestLogin& maker, QMStateChange::Tell tell) {
        // The inner verdict is Done for whatever list arrives, so this step only fetches it. The
        // judging happens in the callback because it must pass on the entry it found, which a bare
        // verdict cannot carry.
        QMStateChange::readCheck(kShelfListPath, json::object(), [](const json&) { return Verdict::Done; })(
            maker, [tell, heldIds, shelfName](Verdict read, const json& data) {
                if (read != Verdict::Done) return tell(read, data);
                const auto [verdict, entry] = addVerdict(data, heldIds, shelfName);
                // Wraps the entry under shelf_info so that the success handler can read it with
                // QMShelfAddAnswer, just like a direct answer.
                tell(verdict, verdict == Verdict::Done ? json({{"shelf_info", entry}}) : data);
            });
    };
    const auto show = [weak](const std::shared_ptr<BookShelf>& shelf) {
        // Stored before the controller is looked up, so a new shelf is kept even when the screen
        // has been closed meanwhile.
        QMBookShelfDAL::updateTableWith(*shelf);
        auto self = weak.lock();
        if (!self) return;
        // Must precede the height, which is worked out from the new count. Going from one shelf to
        // two makes the table three rows high; a third takes the add row's place and the height
        // stays.
        self->m_bookShelfArr.push_back(shelf);
        if (self->m_qmTableView) {
            auto frame = self->m_qmTableView->frame();
            frame.size.height = tableHeightForShelfCount(std::min(self->m_bookShelfArr.size(), kMaxShelfCount));
            self->m_qmTableView->setFrame(frame);
            self->m_qmTableView->reloadData();
        }
    };
    const auto unknown = [](const QMRequestFailure& failure) {
        // No id is passed, unlike after a rename, because the shelf that may have been added has
        // no id known here.
        if (failure.outcome() == QMChangeOutcome::NotKnown) TJShelfModelManager::shelvesUnknown();
    };
    QMStateChange::post(
        json({{"shelf_name", shelfName}}), kAddPath, check,
        {[show, unknown, check, shelfName](const json& data) {
             // A shelf without a plain id could never be told apart in the store: such
             // an answer is not the add's own, and the server's list tells what it did.
             if (auto shelf = QMShelfAddAnswer(data).shelf(shelfName)) return show(shelf);
             // Runs the same check by hand, as the request itself counted as answered.
             QMStateChange::settle(check, QMRequestFailure::notOwnAnswer(0),
                                   {[show, unknown, shelfName](const json& state) {
                                        // Second and last attempt. If the state read back gives no
                                        // usable shelf either, nothing is added here: the reader
                                        // is told, and the shelves are marked as unknown.
                                        if (auto shelf = QMShelfAddAnswer(state).shelf(shelfName)) return show(shelf);
                                        QMStateChange::tellUnknown();
                                        unknown(QMRequestFailure::notKnown(QMRequestFailure::notOwnAnswer(0)));
                                    },
                                    unknown});
         },
         unknown});
}

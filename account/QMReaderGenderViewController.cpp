/*
 * Shows two fixed rows whose index plus one is the gender value, both for placing the check and
 * for the value sent. The current gender is read from the shared reader record each time it is
 * needed, not kept in the page. After a change the record takes the gender from the server's
 * answer, not from the tapped row, and is saved before the page pops.
 */
#include "account/QMReaderGenderViewController.h"

#include "account/TJAccountImages.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMReaderAnswer.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace {

std::int64_t readerGender()
{
    return QMUserBase::shareInstance()->genderValue();
}

} // namespace

void QMReaderGenderViewController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // The order matters: row 0 stands for 1 and row 1 for 2, so swapping the titles would send the
    // wrong value.
    m_dataArray = {"男", "女"};
    tableView()->reloadData();
}

std::shared_ptr<ui::TableViewCell> QMReaderGenderViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = table.dequeueReusableCell("TJBaseCell", indexPath);
    if (!cell) cell = std::make_shared<TJBaseCell>(ui::TableViewCellStyle::Default, "TJBaseCell");
    // A row outside the data gets a cell without text, which keeps the index below in range.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_dataArray.size()) return cell;
    cell->textLabel()->setText(m_dataArray[indexPath.row]);
    cell->textLabel()->setFont(UIFontCategory::defaultFontWithSize(15));
    // Gender 2 marks row 1; a value other than 1 or 2 marks neither row.
    if (readerGender() == indexPath.row + 1) {
        auto check = ui::ImageView::create(TJAccountImages::imageNamed(kCheckImageName));
        check->setAccessibilityIdentifier(kCheckImageName);
        cell->setAccessoryView(check);
    } else {
        // A reused cell may still carry the check from its earlier row, so it has to be removed
        // here.
        cell->setAccessoryView(nullptr);
    }
    return cell;
}

void QMReaderGenderViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    const std::int64_t gender = indexPath.row + 1;
    // A tap on the row already marked sends nothing and leaves the page open.
    if (readerGender() == gender) return;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // One change per intent: a second tap while the request is under way sends nothing.
    m_request.run([&] {
        (void)TJRequestManager::manager()->signalPOSTWithMatchString(kModMyInfoPath, {{"gender", gender}}).subscribeNext(
            [weak](const nlohmann::json& data) {
                // An answer without the reader's gender ("330003" and "330008"
                // arrive as data), or with one that is none, changes nothing.
                const QMReaderAnswer answer(data);
                if (!answer.reader || !answer.reader->gender) return;
                auto reader = QMUserBase::shareInstance();
                reader->gender = answer.reader->gender;
                QMUserBaseDAL::updateUserBaseWithModel(*reader);
                // Looked up after the record is saved, so leaving the page early costs the pop but
                // not the change.
                auto self = std::dynamic_pointer_cast<QMReaderGenderViewController>(weak.lock());
                if (!self) return;
                if (auto nav = self->navigationController()) nav->popViewController(ui::Animated::Yes);
            },
            QMFailureShapes::failed([](const QMRequestFailure&) {}));
    });
}

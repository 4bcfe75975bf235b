/*
 * Drives the payment screen with two commands joined by signal subscriptions. A tap on the first
 * row looks for an unfinished store transaction, then either offers to recover it or runs the
 * store command; the resulting transaction goes to payCommand, which verifies it. The Alipay
 * branch joins at payCommand too, without a transaction. A value from payCommand updates the
 * shared reader record and opens the complete screen, while a run that completes without a value
 * opens nothing. The subscriptions are made in viewDidLoad, once iAPManager exists.
 */
#include "purchase/recharge/TJPaymentController.h"

#include "core/QMEnvelope.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/kit/TJLeftImageCell.h"
#include "frame/kit/TJTableHeaderView.h"
#include "platform/ui/NavigationController.h"
#include "purchase/recharge/QMTrantionCompleteViewController.h"
#include "purchase/recharge/TJAlipayManager.h"
#include "purchase/recharge/TJPayFooterView.h"
#include "purchase/recharge/TJPurchaseImages.h"

namespace {

// One hook shared by all controllers, created empty on first use. It is returned by reference so
// that the setter can replace it and the verification can read it.
std::function<bool()>& beforeFinishHook()
{
    static std::function<bool()> hook;
    return hook;
}

} // namespace

// The hook stays set after the screen under test is gone. Passing an empty function removes it,
// and a verification then goes straight on to finishing its transaction.
void TJPaymentController::setBeforeFinishHookForTesting(std::function<bool()> hook)
{
    kMainQueue.check();
    beforeFinishHook() = std::move(hook);
}

void TJPaymentController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // The two arrays are parallel: row i takes its title and its image from index i, and the image
    // count alone gives the number of rows. A new payment row needs an entry in both.
    titleArray = {"AppStore"};
    imageArray = {TJPurchaseImages::kAppStoreImageName};
    auto table = tableView();
    table->registerClass(kCellIdentifier, [] {
        return std::make_shared<TJLeftImageCell>(ui::TableViewCellStyle::Value1, kCellIdentifier);
    });
    table->registerHeaderFooterClass(kHeaderIdentifier, [] { return std::make_shared<TJTableHeaderView>(kHeaderIdentifier); });
    table->registerHeaderFooterClass(kFooterIdentifier, [] { return std::make_shared<TJPayFooterView>(kFooterIdentifier); });
    // Must come before wireCommands, which subscribes to this manager's payment command.
    iAPManager = TJIAPManager::init();
    wireCommands();
    table->reloadData();
}

void TJPaymentController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    TJTableviewController::viewWillAppear(animated);
    // The footer reads name and balance again (after the complete screen, the new one).
    tableView()->reloadData();
}

void TJPaymentController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    TJTableviewController::viewWillDisappear(animated);
    // Only the panel is stopped here; neither command is cancelled and the running flags stay as
    // they are.
    loadingView()->stopAnimating();
}

// Both flags count because a purchase passes from the store command to payCommand: with the store
// done and the verification running, the view stays blocked until both are false. m_checking is
// not part of this, so payWithAppStore guards the lookup itself.
void TJPaymentController::updateInteraction()
{
    view()->setUserInteractionEnabled(!m_storeRunning && !m_payRunning);
}

// Needs a controller already owned by a shared_ptr, since it calls shared_from_this. The handlers
// hold it weakly: the controller owns payCommand, so a strong capture in that command would form a
// cycle and keep the screen alive.
void TJPaymentController::wireCommands()
{
    const std::weak_ptr<TJPaymentController> weak =
        std::static_pointer_cast<TJPaymentController>(shared_from_this());

    // payStyle is read when the command runs, not when it is built. True verifies the
    // transaction's receipt; false, after Alipay, ignores the transaction and only fetches the
    // reader information.
    payCommand = PayCommand::create([weak](const TJIAPManager::Transaction& transaction) {
        auto self = weak.lock();
        if (!self) return sig::Signal<nlohmann::json>::empty();
        return self->payStyle ? self->verifyRechargeWithTransaction(transaction) : self->paymentSuccessWithPersonalInfo();
    });

    const auto& store = iAPManager->paymentCommand();
    (void)store->executing().subscribeNext([weak](const bool& running) {
        auto self = weak.lock();
        if (!self) return;
        self->m_storeRunning = running;
        // The end of a store run does not stop the panel here. A failure stops it in the errors
        // handler, and a purchase passes it to payCommand, which changes the message and stops it
        // when done.
        if (running) self->loadingView()->startAnimatingWithMessage(std::string(kConnectingMessage));
        self->updateInteraction();
    });
    (void)store->errors().subscribeNext(QMFailureShapes::failed([weak](const QMRequestFailure& failure) {
        auto self = weak.lock();
        if (!self) return;
        self->loadingView()->stopAnimating();
        // An error for which the manager has no tip ends without an alert.
        if (auto tip = TJIAPManager::tipOfError(failure)) QMHandle::showAlertViewWith(*tip);
    }));
    (void)store->latestValues().subscribeNext([weak](const TJIAPManager::Transaction& transaction) {
        if (auto self = weak.lock()) (void)self->payCommand->execute(transaction);
    });

    (void)payCommand->executing().subscribeNext([weak](const bool& running) {
        auto self = weak.lock();
        if (!self) return;
        self->m_payRunning = running;
        if (running) {
            self->loadingView()->startAnimatingWithMessage(std::string(kRechargingMessage));
        } else {
            self->loadingView()->stopAnimating();
        }
        self->updateInteraction();
    });
    (void)payCommand->errors().subscribeNext(QMFailureShapes::failed([weak](const QMRequestFailure& failure) {
        if (!weak.lock()) return;
        // Tested before the other kinds, so that a lost answer is not told as a plain failure.
        if (failure.outcome() == QMChangeOutcome::NotKnown) {
            // The server may have credited it: not known yet. The purchase stays in the
            // queue and is offered again; the server credits a receipt once.
            QMHandle::showAlertViewWith(std::string(QMRequestFailure::kNotKnownYetText));
        } else if (failure.error) {
            // The receipt never reached the server: nothing was credited, and the purchase
            // stays to be offered again.
            QMHandle::showAlertViewWith(failure.message());
        } else if (failure.local && failure.local->domain == sig::kCommandErrorDomain) {
            // Among local failures, only those of the command error domain can raise an alert
            // here, and only when the manager has a tip for them.
            if (auto tip = TJIAPManager::tipOfError(failure)) QMHandle::showAlertViewWith(*tip);
        }
        // A refused result code: the request client has shown its tip already.
    }));
    (void)payCommand->latestValues().subscribeNext([weak](const nlohmann::json& info) {
        auto self = weak.lock();
        if (!self) return;
        // Stored before the push, so the shared record is already updated when the complete screen
        // opens and when this screen reads it again.
        storeReaderInformation(info);
        auto complete = std::make_shared<QMTrantionCompleteViewController>();
        if (auto navigation = self->navigationController()) navigation->pushViewController(complete, ui::Animated::Yes);
    });
}

int TJPaymentController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(imageArray.size());
}

std::shared_ptr<ui::TableViewCell> TJPaymentController::cellForRowAtIndexPath(ui::TableView& table,
                                                                             const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TJLeftImageCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<TJLeftImageCell>(ui::TableViewCellStyle::Value1, kCellIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    // The bounds checks give an empty title or image name if the arrays differ in length, instead
    // of reading past the shorter one.
    const std::string title = row < titleArray.size() ? titleArray[row] : std::string();
    const std::string image = row < imageArray.size() ? imageArray[row] : std::string();
    cell->refreshLeftLabel(title, TJPurchaseImages::imageNamed(image), "");
    return cell;
}

std::shared_ptr<ui::View> TJPaymentController::viewForHeaderInSection(ui::TableView& table, int)
{
    kMainQueue.check();
    auto header = std::dynamic_pointer_cast<TJTableHeaderView>(table.dequeueReusableHeaderFooterView(kHeaderIdentifier));
    if (!header) header = std::make_shared<TJTableHeaderView>(kHeaderIdentifier);
    header->titleLabel->setText(kHeaderTitle);
    return header;
}

std::shared_ptr<ui::View> TJPaymentController::viewForFooterInSection(ui::TableView& table, int)
{
    kMainQueue.check();
    auto footer = std::dynamic_pointer_cast<TJPayFooterView>(table.dequeueReusableHeaderFooterView(kFooterIdentifier));
    if (!footer) footer = std::make_shared<TJPayFooterView>(kFooterIdentifier);
    // The shared reader is read at each call and not kept, which is why a table reload is enough
    // to show a new name or balance. A missing value becomes empty text.
    auto reader = QMUserBase::shareInstance();
    footer->updateReaderName(reader->reader_name.value_or(""), reader->rest_qmb.value_or(""));
    return footer;
}

void TJPaymentController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    // Set before either flow starts, because payCommand reads it later to choose its work: row 0
    // gives true and the App Store, a row 1 would give false and Alipay.
    payStyle = indexPath.row == 0;
    if (payStyle) {
        payWithAppStore();
    } else {
        payWithAlipay();
    }
}

// Looks for an unfinished transaction before buying, so that an earlier purchase can be settled
// first. A transaction from the signal leads to the recovery alert, a null one to a new purchase
// of productId.
void TJPaymentController::payWithAppStore()
{
    kMainQueue.check();
    // One check at a time: a second tap while it looks does not start a second purchase.
    if (m_checking || m_storeRunning || m_payRunning) return;
    // Set before subscribing: an answer delivered inside subscribeNext clears it at once, and
    // setting it afterwards would leave it true and block later taps.
    m_checking = true;
    const std::weak_ptr<TJPaymentController> weak =
        std::static_pointer_cast<TJPaymentController>(shared_from_this());
    m_restoreCheck = iAPManager->restoreSignal().subscribeNext([weak](const TJIAPManager::Transaction& transaction) {
        auto self = weak.lock();
        if (!self) return;
        self->m_checking = false;
        if (transaction) {
            self->showRecoveryAlert(transaction);
        } else {
            (void)self->iAPManager->paymentCommand()->execute(self->productId);
        }
    });
}

// Accepting runs payCommand directly and skips the store command, so the old transaction is
// verified without a new payment. The first handler is empty, so declining leaves the transaction
// as it was.
void TJPaymentController::showRecoveryAlert(const TJIAPManager::Transaction& transaction)
{
    const std::weak_ptr<TJPaymentController> weak =
        std::static_pointer_cast<TJPaymentController>(shared_from_this());
    TJCustomAlertView::showMessage(kRecoverMessage, kAlertTitle, [] {},
                                   [weak, transaction] {
                                       if (auto self = weak.lock()) (void)self->payCommand->execute(transaction);
                                   });
}

void TJPaymentController::storeReaderInformation(const nlohmann::json& info)
{
    auto reader = QMUserBase::shareInstance();
    // The record is changed first because the DAL is given that record, not info.
    reader->setModelValueWithDict(info);
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
}

// Sending no value keeps the latestValues handler from opening the complete screen for a credit
// made earlier. Turning a failed fetch into a completion keeps payCommand from reporting an error
// for a purchase that is already settled.
sig::Signal<nlohmann::json> TJPaymentController::refreshReaderAfterEarlierCredit()
{
    const std::weak_ptr<TJPaymentController> weak =
        std::static_pointer_cast<TJPaymentController>(shared_from_this());
    const auto info = paymentSuccessWithPersonalInfo();
    return sig::Signal<nlohmann::json>::create([weak, info](const std::shared_ptr<sig::Subscriber<nlohmann::json>>& subscriber) {
        return info.subscribeNext(
            [weak](const nlohmann::json& data) {
                auto self = weak.lock();
                // An answer that is not an object never reaches the record; the signal still ends
                // through the completion handler below.
                if (!self || !data.is_object()) return;
                storeReaderInformation(data);
                self->tableView()->reloadData();
            },
            // The purchase is settled either way; the record catches up at its next refresh.
            QMFailureShapes::failed([subscriber](const QMRequestFailure&) { subscriber->sendCompleted(); }),
            [subscriber] { subscriber->sendCompleted(); });
    });
}

// Sends the reader information only for the success code; the other codes let through complete
// without a value. A missing receipt or a failed request comes out as an error, before any
// transaction is finished.
sig::Signal<nlohmann::json> TJPaymentController::verifyRechargeWithTransaction(const TJIAPManager::Transaction& transaction)
{
    kMainQueue.check();
    const auto receipt = TJIAPManager::receiptText();
    // Without a receipt there is nothing to verify: the transaction stays for later.
    if (!receipt || !transaction)
        return sig::Signal<nlohmann::json>::error(TJIAPManager::error(TJIAPManager::kTipReceiptUnreadable));
    const std::weak_ptr<TJIAPManager> manager = iAPManager;
    const std::weak_ptr<TJPaymentController> weak =
        std::static_pointer_cast<TJPaymentController>(shared_from_this());
    return TJRequestManager::manager()
        // A lost answer is this screen's to tell: the receipt stays to be verified again.
        ->signalPOSTStateChangeWithMatchString(TJRequestManager::kVerifyRechargePath, {{"receipt_data", *receipt}})
        .flattenMap([manager, weak, transaction](const nlohmann::json& whole) {
            // never() neither sends nor completes, so payCommand stays running and the transaction
            // stays unfinished.
            if (beforeFinishHook() && !beforeFinishHook()()) return sig::Signal<nlohmann::json>::never();
            // Each of the three codes means the server will never credit this receipt
            // again, so the transaction leaves the queue before the code is read.
            if (auto live = manager.lock()) {
                live->finishTransaction(transaction);
            } else {
                // Finishing must not depend on the manager still being alive. Without this branch,
                // a transaction the server has settled would stay in the queue once the manager is
                // gone.
                kits::PaymentQueue::defaultQueue()->finishTransaction(transaction);
            }
            // Read as the request clients read every envelope, so the code this screen
            // branches on is the one the client let through.
            const QMEnvelope envelope = QMEnvelope::fromObject(whole);
            const std::string& code = envelope.code;
            // "100000" passes the data to the latestValues handler, which opens the complete
            // screen. "330003" shows the server's tip and refreshes the record; "330008" shows the
            // tip and completes.
            if (code == kSuccessCode) {
                QMHandle::showAlertViewWith(kSuccessMessage);
                return sig::Signal<nlohmann::json>::just(envelope.data);
            }
            QMHandle::showAlertViewWith(envelope.tip);
            // Credited before (the app stopped before finishing it, or the answer was
            // lost): the record is fetched again, so the credit shows on this screen.
            auto self = weak.lock();
            if (code == kNothingNewCode && self) return self->refreshReaderAfterEarlierCredit();
            return sig::Signal<nlohmann::json>::empty();
        });
}

sig::Signal<nlohmann::json> TJPaymentController::paymentSuccessWithPersonalInfo()
{
    kMainQueue.check();
    return TJRequestManager::manager()->signalPOSTWithMatchString(kMyInfoPath, nlohmann::json::object());
}

// Asks the server for an order for productId, then hands its text to Alipay. The controller is
// checked at each answer, so one that is gone by then neither opens Alipay nor handles a result.
void TJPaymentController::payWithAlipay()
{
    kMainQueue.check();
    const std::weak_ptr<TJPaymentController> weak =
        std::static_pointer_cast<TJPaymentController>(shared_from_this());
    (void)TJRequestManager::manager()
        ->signalPOSTWithMatchString(kAlipayOrderPath, {{"product_id", productId}})
        .subscribeNext([weak](const nlohmann::json& order) {
            if (!weak.lock()) return;
            TJAlipayManager::alipayOrder(QMSafeString(order), [weak](const nlohmann::json& result) {
                if (auto self = weak.lock()) self->handleAlipayResult(result);
            });
        }, QMFailureShapes::failed({}));
}

void TJPaymentController::handleAlipayResult(const nlohmann::json& result)
{
    // Only "9000" goes on to payCommand. The null transaction is fine there because the tap set
    // payStyle to false, so the command fetches the reader information without looking at it.
    const std::string status = QMSafeString(result, "resultStatus");
    if (status == "9000") {
        (void)payCommand->execute(nullptr);
        return;
    }
    // A memo in the result wins, and the texts below only replace an empty one: "6001" without a
    // memo shows "支付取消", and a status not listed shows "支付失败".
    std::string memo = QMSafeString(result, "memo");
    if (memo.empty()) {
        if (status == "8000") memo = "正在处理中";
        else if (status == "6001") memo = "支付取消";
        else if (status == "6002") memo = "网络连接出错";
        else memo = "支付失败";
    }
    QMHandle::showAlertViewWith(memo);
}

// A purchase the store completed, met by one failure on its way to the server: the
// receipt cannot be read, the verification is refused, lost before the server or
// damaged after the server credited it, or the app dies after the store or after the
// server. Whatever the failure, the purchase is then either credited by the server or
// still queued (also after a restart), and the next recovery credits it exactly once.
// The book server is the demo service itself, behind the fake server that lets a
// test refuse, lose or spoil its answers.
#include "core/QMEnvelope.h"
#include "core/dal/QMUserBaseDAL.h"
#include "server/DemoLibrary.h"
#include "server/DemoRoutes.h"
#include "server/DemoService.h"
#include "server/ReaderStore.h"
#include "tests/purchase/PurchaseFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

#include <atomic>

using kits::PaymentTransactionState;
using kits::StoreSimulation;
using test::FakeAnswer;

namespace {

// How the verification of the purchase fares while it is made.
enum class VerifyFate { Answered, Refused, LostBeforeTheServer, SpoiledAfterTheServer };
// Where the app dies, if it does.
enum class AppDeath { None, AfterTheStore, AfterTheServerCredited };

class RechargeFailureTableTest : public purchasetest::PurchaseFixture {
protected:
    RechargeFailureTableTest()
    {
        const std::vector<server::FortuneSource> sources = {
            {"f1", "表中书", "佚名", "1", "诗", "简介", 7001, "第一句话\n%\n第二句话\n"}};
        std::string error;
        auto readers = server::ReaderStore::open(ns::Sandbox::dataRoot() / "failure-table-server", error);
        EXPECT_TRUE(readers) << error;
        demo = std::make_unique<server::DemoService>(
            std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources)), std::move(readers));

        const server::Envelope reg = demo->handle("signup/auto_reg", {{"uuid", "failure-table"}, {"gender", "1"}});
        EXPECT_EQ(reg.code, kResultCodeSuccess);
        account = reg.data["reader_info"].value("account", "");
        loginToken = reg.data.value("login_token", "");
        readerId = reg.data["reader_info"].value("reader_id", "");

        auto relay = [this](const test::FakeRequest& request) {
            const server::Envelope answer = demo->handle(request.path, request.form);
            return FakeAnswer::envelope(answer.code, answer.tip, answer.data);
        };
        server.route("reader/get_my_info", relay);
        server.route("recharge/verify_recharge", [this, relay](const test::FakeRequest& request) {
            switch (fate.load()) {
            case VerifyFate::Refused: return FakeAnswer::failure("330001", "购买凭证无法识别，请稍后重试");
            case VerifyFate::LostBeforeTheServer: return FakeAnswer::raw("").withStatus(502);
            case VerifyFate::SpoiledAfterTheServer: return test::spoiled(relay(request), test::badAnswers()[spoil.load()]);
            case VerifyFate::Answered: break;
            }
            return relay(request);
        });
    }
    ~RechargeFailureTableTest() override { server.removeRoute("recharge/verify_recharge"); }

    long long balance() const { return std::stoll(server::readerBalance(*demo, readerId)); }
    // The registered reader, as stored after its login. (A success answer whose values
    // have the wrong types overwrites the stored login; each row starts logged in.)
    void logIn()
    {
        auto reader = QMUserBase::shareInstance();
        reader->account = account;
        reader->login_token = loginToken;
        reader->reader_id = readerId;
        reader->rest_qmb = std::to_string(balance());
        QMUserBaseDAL::updateUserBaseWithModel(*reader);
    }
    static bool queuedAsPaid()
    {
        const auto& all = queue()->transactions();
        return std::any_of(all.begin(), all.end(), [](const auto& t) {
            return t->transactionState() == PaymentTransactionState::Purchased && t->payment().productIdentifier == "first0";
        });
    }
    static bool idle(const std::shared_ptr<TJPaymentController>& payment)
    {
        return !payment->iAPManager->paymentCommand()->isExecuting() && !payment->payCommand->isExecuting();
    }

    std::unique_ptr<server::DemoService> demo;
    std::string account, loginToken, readerId;
    std::atomic<VerifyFate> fate{VerifyFate::Answered};
    std::atomic<size_t> spoil{0};
};

TEST_F(RechargeFailureTableTest, APaidPurchaseIsCreditedOrStillQueuedAfterAnySingleFailure)
{
    struct Case {
        std::string name;
        VerifyFate fate = VerifyFate::Answered;
        size_t spoil = 0;
        bool receiptUnreadable = false;
        AppDeath death = AppDeath::None;
        bool creditedAtOnce = false;
    };
    std::vector<Case> cases = {
        {"no failure", VerifyFate::Answered, 0, false, AppDeath::None, true},
        {"receipt unreadable", VerifyFate::Answered, 0, true, AppDeath::None, false},
        {"verification refused", VerifyFate::Refused, 0, false, AppDeath::None, false},
        {"verification lost before the server", VerifyFate::LostBeforeTheServer, 0, false, AppDeath::None, false},
        {"app killed after the store completed it", VerifyFate::LostBeforeTheServer, 0, false, AppDeath::AfterTheStore, false},
        {"app killed after the server credited it", VerifyFate::Answered, 0, false, AppDeath::AfterTheServerCredited, true},
    };
    for (size_t i = 0; i < test::badAnswers().size(); ++i)
        cases.push_back({std::string("answer spoiled after the server credited it: ") + test::badAnswers()[i].name,
                         VerifyFate::SpoiledAfterTheServer, i, false, AppDeath::None, true});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSimulation::eraseDevice();
        purchasetest::sellTheSixPackages();
        logIn();
        const long long start = balance();
        fate = c.fate;
        spoil = c.spoil;
        StoreSimulation::setReceiptMissing(c.receiptUnreadable);
        bool died = false;
        if (c.death == AppDeath::AfterTheServerCredited) TJPaymentController::setBeforeFinishHookForTesting([&] {
            died = true;
            return false;
        });

        // The purchase, through the store's sheet.
        auto payment = openPayment("first0");
        ASSERT_TRUE(driver->tap("AppStore"));
        driver->wait(0.2);
        ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 2));
        ASSERT_TRUE(driver->tap("购买"));
        if (c.death == AppDeath::AfterTheServerCredited) {
            ASSERT_TRUE(driver->waitUntil([&] { return died; }, 5));
        } else if (c.death == AppDeath::None) {
            ASSERT_TRUE(driver->waitUntil([&] { return idle(payment); }, 10));
        }
        payment.reset();

        // Whatever happened, a new start of the app finds it credited or queued.
        restart();
        TJPaymentController::setBeforeFinishHookForTesting({});
        StoreSimulation::setReceiptMissing(false);
        fate = VerifyFate::Answered;
        const bool credited = balance() == start + 600;
        EXPECT_EQ(credited, c.creditedAtOnce);
        EXPECT_TRUE(credited || queuedAsPaid()) << "the money is neither credited nor queued";

        // The next tap offers what is queued; its verification credits it once.
        if (queuedAsPaid()) {
            payment = openPayment("first0");
            ASSERT_TRUE(driver->tap("AppStore"));
            driver->wait(0.2);
            ASSERT_TRUE(driver->waitUntil([] { return purchasetest::alertShows(TJPaymentController::kRecoverMessage); }, 2));
            ASSERT_TRUE(driver->tap("确定"));
            ASSERT_TRUE(driver->waitUntil([&] { return !queuedAsPaid() && idle(payment); }, 10));
            EXPECT_EQ(QMUserBase::shareInstance()->rest_qmb, std::to_string(start + 600)) << "the reader record shows it";
            payment.reset();
            restart();
        }
        EXPECT_EQ(balance(), start + 600) << "credited exactly once";
        EXPECT_FALSE(queuedAsPaid());
    }
}

} // namespace

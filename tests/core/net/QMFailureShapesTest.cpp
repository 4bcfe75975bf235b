// The one failure shape: what it tells the reader, and its trip through a signal's
// error and back, which hands on every failure unchanged.
#include "core/net/QMFailureShapes.h"
#include "core/net/QMWebInstance.h"
#include "core/net/TJRequestManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

QMRequestFailure refused()
{
    return QMRequestFailure::withEnvelope(
        QMEnvelope::fromObject(json{{"code", "340001"}, {"tip", "余额不足"}, {"data", json::object()}}));
}

QMRequestFailure timedOut()
{
    return QMRequestFailure::withError(net::HTTPError{net::HTTPErrorCode::TimedOut, "timed out", 0, {}});
}

void expectSame(const QMRequestFailure& a, const QMRequestFailure& b, const std::string& name)
{
    EXPECT_EQ(a.envelope.has_value(), b.envelope.has_value()) << name;
    if (a.envelope && b.envelope) {
        EXPECT_EQ(a.envelope->code, b.envelope->code) << name;
        EXPECT_EQ(a.envelope->tip, b.envelope->tip) << name;
        EXPECT_EQ(a.envelope->object, b.envelope->object) << name;
    }
    EXPECT_EQ(a.error.has_value(), b.error.has_value()) << name;
    if (a.error && b.error) {
        EXPECT_EQ(a.error->code, b.error->code) << name;
        EXPECT_EQ(a.error->message, b.error->message) << name;
        EXPECT_EQ(a.error->statusCode, b.error->statusCode) << name;
    }
    EXPECT_EQ(a.local, b.local) << name;
    EXPECT_EQ(a.outcome(), b.outcome()) << name;
    EXPECT_EQ(a.message(), b.message()) << name;
}

struct FailureCase {
    const char* name;
    QMRequestFailure failure;
    std::string message;
    QMChangeOutcome outcome;
};

std::vector<FailureCase> failureCases()
{
    auto cut = QMRequestFailure::unreadableAnswer(200);
    return {
        {"refused by the server", refused(), "余额不足", QMChangeOutcome::Refused},
        {"transport error", timedOut(), std::string(QMWebInstance::kNetworkFailureText), QMChangeOutcome::NotMade},
        {"a change not known yet", QMRequestFailure::notKnown(timedOut()),
         std::string(QMRequestFailure::kNotKnownYetText), QMChangeOutcome::NotKnown},
        {"an unreadable answer not known yet", QMRequestFailure::notKnown(cut),
         std::string(QMRequestFailure::kNotKnownYetText), QMChangeOutcome::NotKnown},
        {"offline", QMRequestFailure::nothing(), std::string(QMWebInstance::kOfflineText), QMChangeOutcome::NotMade},
        {"held back, not known yet", QMRequestFailure::notKnown(QMRequestFailure::nothing()),
         std::string(QMRequestFailure::kNotKnownYetText), QMChangeOutcome::NotKnown},
        {"the app's own", QMRequestFailure::ofLocal({"TJCatalogueManager", 3, "not stored", json{{"path", "x"}}}),
         "not stored", QMChangeOutcome::NotMade},
        // Ended because its maker left the app: nothing is told to the one who holds it.
        {"its maker left", QMRequestFailure::ofMakerLeft(), "", QMChangeOutcome::MakerLeft},
    };
}

TEST(QMFailureShapesTest, AFailureTellsWhatFailedAndHowTheChangeEnded)
{
    for (const auto& c : failureCases()) {
        EXPECT_EQ(c.failure.message(), c.message) << c.name;
        EXPECT_EQ(c.failure.outcome(), c.outcome) << c.name;
    }
    EXPECT_EQ(refused().code(), "340001");
    EXPECT_TRUE(QMRequestFailure::nothing().isNothing());
    EXPECT_FALSE(QMRequestFailure::ofLocal({"d", 1, "m", nullptr}).isNothing());
}

TEST(QMFailureShapesTest, EveryFailureGoesThroughASignalsErrorAndBackUnchanged)
{
    for (const auto& c : failureCases()) {
        const sig::Error error = QMFailureShapes::signalError(c.failure);
        expectSame(QMFailureShapes::failure(error), c.failure, c.name);
        // A block of a signal's errors hands on the same failure.
        std::optional<QMRequestFailure> heard;
        QMFailureShapes::failed([&](const QMRequestFailure& f) { heard = f; })(error);
        ASSERT_TRUE(heard) << c.name;
        expectSame(*heard, c.failure, c.name);
    }
    // The signal client's errors keep their domains, codes and payloads.
    const auto transport = QMFailureShapes::signalError(timedOut());
    EXPECT_EQ(transport, TJRequestManager::transportError(*timedOut().error));
    EXPECT_EQ(transport.domain, TJRequestManager::kTransportErrorDomain);
    const auto result = QMFailureShapes::signalError(refused());
    EXPECT_EQ(result.domain, TJRequestManager::kResultErrorDomain);
    EXPECT_EQ(result.code, 340001);
    EXPECT_EQ(result.message, "余额不足");
    // An error of another domain is the app's own, as it was raised.
    const sig::Error own{"TJDBManager", 7, "the write failed", json{{"table", "t"}}};
    const auto local = QMFailureShapes::failure(own);
    ASSERT_TRUE(local.local);
    EXPECT_EQ(QMFailureShapes::signalError(local), own);
    // A result error whose payload holds no envelope still tells the code and the tip.
    const auto bare = QMFailureShapes::failure(sig::Error{TJRequestManager::kResultErrorDomain, 330003, "稍后", nullptr});
    ASSERT_TRUE(bare.envelope);
    EXPECT_EQ(bare.code(), "330003");
    EXPECT_EQ(bare.message(), "稍后");
    // An empty block hears nothing and does nothing.
    QMFailureShapes::failed({})(own);
}

} // namespace

#include "tests/support/FolvaneTest.h"

#include "core/db/QMDataBase.h"
#include "platform/foundation/NotificationCenter.h"

namespace test {

FolvaneTest::FolvaneTest()
    : clock(std::make_shared<ns::ManualClock>())
{
    ns::RunLoop::resetMain();
    loop = ns::RunLoop::main();
    ns::setClock(clock);
    QMDataBase::resetShareInstance();
}

FolvaneTest::~FolvaneTest()
{
    QMDataBase::resetShareInstance();
    ns::RunLoop::resetMain();
    ns::NotificationCenter::defaultCenter().removeAllObservers();
    ns::setClock(nullptr);
}

bool FolvaneTest::runUntil(const std::function<bool()>& done, double timeout)
{
    bool held = loop->runUntil(done, timeout);
    EXPECT_TRUE(held) << "the condition did not hold within " << timeout << " s";
    return held;
}

size_t FolvaneTest::runUntilIdle()
{
    return loop->runUntilIdle();
}

void FolvaneTest::advance(double seconds)
{
    clock->advance(seconds);
    loop->runUntilIdle();
}

} // namespace test

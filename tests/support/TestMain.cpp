// The main of every test binary.
#include "platform/render/UIDriver.h"
#include "tests/support/FakeBookServer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The drivers' waits give real time only to requests the fakes do not hold back.
    render::UIDriver::setRequestsHeldByClock(&test::FakeBookServer::answersHeldByClock);
    return RUN_ALL_TESTS();
}

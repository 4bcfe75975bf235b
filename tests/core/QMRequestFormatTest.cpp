#include "core/QMRequestFormat.h"

#include "core/QMConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// A fresh data root and a phone; the device is put back afterwards.
class QMRequestFormatTest : public ::testing::Test {
protected:
    ~QMRequestFormatTest() override
    {
        ns::Device::current().setIdiom(m_idiom);
        ns::Device::current().setScreen(m_width, m_height, m_scale);
    }
    void SetUp() override { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone); }
    static void useTablet() { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad); }
    static const std::string& version() { return ns::Bundle::main().version(); }

    test::TempSandbox sandbox;

private:
    ns::UserInterfaceIdiom m_idiom = ns::Device::current().idiom();
    double m_width = ns::Device::current().screenWidth();
    double m_height = ns::Device::current().screenHeight();
    double m_scale = ns::Device::current().scale();
};

TEST_F(QMRequestFormatTest, AddressIsTheBaseThenThePath)
{
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>("http://127.0.0.1:9/")));
    EXPECT_EQ(QMRequestFormat::urlForPath("reader/get_my_info"), "http://127.0.0.1:9/reader/get_my_info");
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(QMRequestFormat::urlForPath("meta/get_meta_data"), kServerBaseURL() + "/meta/get_meta_data");
}

TEST_F(QMRequestFormatTest, CallbackClientWritesItsOwnParametersOverTheCallers)
{
    ASSERT_FALSE(version().empty());
    const json caller = {{"app_version", "0.0.1"}, {"device", "iPhone"}, {"account", ""}, {"book_id", 12}};

    const json phone = QMRequestFormat::callbackParameters(caller);
    EXPECT_EQ(phone, (json{{"app_version", version()}, {"device", "iPhone"}, {"account", ""}, {"book_id", "12"}}));

    useTablet();
    const json tablet = QMRequestFormat::callbackParameters(caller);
    EXPECT_EQ(tablet["device"], "iPad");
    EXPECT_EQ(tablet["app_version"], version());

    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    EXPECT_FALSE(QMRequestFormat::callbackParameters(json::object()).contains("device"));
    EXPECT_EQ(QMRequestFormat::callbackParameters(nullptr), (json{{"app_version", version()}}));
}

TEST_F(QMRequestFormatTest, SignalClientLetsTheCallerWin)
{
    const json none = QMRequestFormat::signalParameters("", "", json::object());
    EXPECT_EQ(none, (json{{"app_version", version()}})) << "no empty account or login_token is sent";

    const json reader = QMRequestFormat::signalParameters("13800000000", "tok", {{"chapter_id", 7}});
    EXPECT_EQ(reader, (json{{"account", "13800000000"}, {"login_token", "tok"}, {"app_version", version()},
                            {"chapter_id", "7"}}));

    useTablet();
    const json tablet = QMRequestFormat::signalParameters("a", "", {{"app_version", "0.0.1"}});
    EXPECT_EQ(tablet, (json{{"account", "a"}, {"app_version", "0.0.1"}, {"device", "iPad"}}));
    EXPECT_EQ(QMRequestFormat::signalParameters("a", "t", {{"device", "phone"}, {"account", "b"}})["device"], "phone");
    EXPECT_EQ(QMRequestFormat::signalParameters("a", "t", {{"account", "b"}})["account"], "b");
}

TEST_F(QMRequestFormatTest, ParameterValuesAreSentAsText)
{
    const json caller = {{"count", 20},     {"price", 0.5},     {"whole", 3.0},         {"flag", true},
                         {"gone", nullptr}, {"word", "null"},   {"list", json::array({1, 2})}, {"text", "龙"}};
    EXPECT_EQ(QMRequestFormat::textParameters(caller),
              (json{{"count", "20"}, {"price", "0.5"}, {"whole", "3"}, {"flag", "1"}, {"gone", ""},
                    {"word", "null"}, {"list", "[1,2]"}, {"text", "龙"}}));
    for (const json& notAnObject : {json(nullptr), json::array({1}), json("a=b")})
        EXPECT_EQ(QMRequestFormat::textParameters(notAnObject), json::object());
}

TEST_F(QMRequestFormatTest, FormFieldsAreTextsInNameOrder)
{
    EXPECT_EQ(QMRequestFormat::formFields({{"b", "x y&z=1+2"}, {"a", "龙"}, {"c~", 5}}),
              (net::FormFields{{"a", "龙"}, {"b", "x y&z=1+2"}, {"c~", "5"}}));
    EXPECT_TRUE(QMRequestFormat::formFields(json::object()).empty());
}

} // namespace

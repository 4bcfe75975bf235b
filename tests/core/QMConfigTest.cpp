/*
 * Checks how settings from the command line, the environment and the file in the data root are
 * merged into the values that accessors such as kServerBaseURL() return. A test writes the file,
 * sets variables, calls QMConfig::load() and reads the accessors. These values belong to the whole
 * process and change only at a load that succeeds, so the order of steps matters: each expectation
 * describes the last accepted load, not the current file or variables. The fixture clears the
 * variables beforehand and restores them afterwards.
 */
#include "core/QMConfig.h"
#include "platform/ui/ImagePickerController.h"

#include "platform/foundation/Sandbox.h"
#include "platform/kits/QQKit.h"
#include "platform/kits/WeChatShareKit.h"
#include "platform/kits/WeiboKit.h"
#include "tests/support/TempSandbox.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

constexpr const char* kServerVariable = "FOLVANE_SERVER_URL";
constexpr const char* kPassVariable = "FOLVANE_PASS_PHRASE";
constexpr const char* kLimitVariable = "FOLVANE_MAX_ANSWER_BYTES";
constexpr const char* kItemVariable = "FOLVANE_APP_STORE_ITEM_ID";
constexpr const char* kTokenVariable = "FOLVANE_WECHAT_TOKEN_URL";
// A variable that load() reads must be listed here or in the constructor's loop, or a value set on
// the developer's machine would reach the tests.
constexpr const char* kTimeoutVariables[] = {"FOLVANE_REQUEST_TIMEOUT_SECONDS", "FOLVANE_SIGNAL_REQUEST_TIMEOUT_SECONDS"};
constexpr const char* kSecret = "S3cretPassPhraseThatMustNotLeak0";

// A fresh data root and no setting in the environment; the environment and the
// settings are put back afterwards.
class QMConfigTest : public ::testing::Test {
protected:
    // Clears the environment but does not load: the settings of an earlier load stay in force
    // until the test calls load() itself.
    QMConfigTest()
    {
        for (const char* name : {kServerVariable, kPassVariable, kLimitVariable, kItemVariable, kTokenVariable}) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // An unset variable is saved as nullopt, so that it is later unset again and not set
            // to an empty text.
            m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
        for (const char* name : kTimeoutVariables) {
            const char* value = std::getenv(name);
            m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
    }
    // The file goes first and the variables come back next, so that the final load() sees neither
    // this test's file nor its variables. Its result is ignored because the real environment may
    // itself be refused.
    ~QMConfigTest() override
    {
        // The error_code overload does not throw on a file system error, which in a destructor
        // would end the process. A test that wrote no file is no error either.
        std::error_code ignored;
        std::filesystem::remove(configPath(), ignored);
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        (void)QMConfig::load();
    }

    // Worked out on each call and not cached, so it follows the data root in force at that moment.
    static std::filesystem::path configPath() { return ns::Sandbox::dataRoot() / QMConfig::kConfigFileName; }
    // ASSERT_TRUE needs a function returning void and leaves only this helper: after a failed
    // write the test body still goes on.
    static void writeConfig(std::string_view text) { ASSERT_TRUE(ns::writeFileAtomically(configPath(), text)); }

    // As a member it is built before the constructor's body and destroyed after the destructor's,
    // so both run with the sandbox in place.
    test::TempSandbox sandbox;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST_F(QMConfigTest, BuiltInValuesWithoutSettings)
{
    ASSERT_TRUE(QMConfig::load());
    const std::string builtInURL = kServerBaseURL();
    const std::string builtInPass = kAESPassPhrase();
    // The built-in address must already be in normal form: normalizing it changes nothing, not
    // even a trailing slash.
    EXPECT_TRUE(QMConfig::normalizedServerURL(builtInURL) == builtInURL);
    EXPECT_FALSE(builtInPass.empty());
    // Empty values count as not set.
    setenv(kServerVariable, "", 1);
    setenv(kPassVariable, "", 1);
    writeConfig("server_url =\npass_phrase=\n");
    // With this empty argument all three sources hold an empty value at once, so none of them may
    // hide the built-in one.
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>("")));
    EXPECT_EQ(kServerBaseURL(), builtInURL);
    EXPECT_EQ(kAESPassPhrase(), builtInPass);
    EXPECT_EQ(kAppChannel, "App Store");
}

TEST_F(QMConfigTest, CommandLineBeatsEnvironmentBeatsFile)
{
    // Covers the file's syntax: a comment, a blank line, a line ending in CR LF and spaces around
    // "=". The last line splits at its first "=" only, and a "#" inside a value starts no comment,
    // so the pass phrase reads "file=pass#1".
    writeConfig("# settings of this data root\n\nserver_url = https://file.example/api/\r\npass_phrase = file=pass#1\n");
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kServerBaseURL(), "https://file.example/api");
    EXPECT_EQ(kAESPassPhrase(), "file=pass#1");

    setenv(kServerVariable, "http://env.example:8080", 1);
    setenv(kPassVariable, "envpass", 1);
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kServerBaseURL(), "http://env.example:8080");
    EXPECT_EQ(kAESPassPhrase(), "envpass");

    // Arguments that are not settings, here --data with its value and --headless, are passed over.
    // The scheme is accepted in capitals and kept as written; only the trailing slash is dropped.
    const char* argv[] = {"folvane", "--data", "/tmp/x", "--server", "HTTP://127.0.0.1:9/", "--headless"};
    ASSERT_TRUE(QMConfig::load(6, argv));
    EXPECT_EQ(kServerBaseURL(), "HTTP://127.0.0.1:9");
    EXPECT_EQ(kAESPassPhrase(), "envpass") << "the pass phrase never comes from the command line";

    const char* withEquals[] = {"folvane", "--server=https://cli.example/"};
    ASSERT_TRUE(QMConfig::load(2, withEquals));
    EXPECT_EQ(kServerBaseURL(), "https://cli.example");
}

TEST_F(QMConfigTest, ServerAddressMustBeHttpOrHttps)
{
    // One trailing slash is removed, after a host as well as after a path.
    const std::pair<const char*, const char*> accepted[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://books.example/", "https://books.example"},
        {"https://books.example/v1/", "https://books.example/v1"},
    };
    for (auto [input, expected] : accepted) EXPECT_EQ(QMConfig::normalizedServerURL(input), expected) << input;

    // Refused are other schemes or none, an empty host, a query, a fragment, and a space or line
    // break. Two trailing slashes are refused too, not trimmed down to none.
    for (const char* rejected : {"ftp://books.example", "books.example", "127.0.0.1:8080", "http://", "http:///x",
                                 "https://books.example//", "http://h/?a=1", "http://h/#top", "http://h x",
                                 "http:/h", "file:///etc/passwd", "javascript:alert(1)", "http://h\n"})
        EXPECT_EQ(QMConfig::normalizedServerURL(rejected), std::nullopt) << rejected;
}

TEST_F(QMConfigTest, RefusedSettingsKeepThePreviousOnesAndSayWhy)
{
    // A good address that differs from the built-in one comes first; otherwise keeping the
    // previous setting would look the same as falling back to the default.
    setenv(kServerVariable, "http://good.example", 1);
    ASSERT_TRUE(QMConfig::load());

    setenv(kServerVariable, "ftp://bad.example", 1);
    const auto fromEnvironment = QMConfig::load();
    EXPECT_FALSE(fromEnvironment);
    // The message names the variable and quotes the refused address. A pass phrase, in contrast,
    // must not be quoted, see MessagesNeverHoldThePassPhrase.
    EXPECT_NE(fromEnvironment.message.find("FOLVANE_SERVER_URL"), std::string::npos) << fromEnvironment.message;
    EXPECT_NE(fromEnvironment.message.find("ftp://bad.example"), std::string::npos) << fromEnvironment.message;
    EXPECT_EQ(kServerBaseURL(), "http://good.example");

    // The refused variable is still set here, so this load would fail without the argument too.
    // Only the search for "--server" in the message shows that the missing value was noticed.
    const char* missingValue[] = {"folvane", "--server"};
    const auto fromCommandLine = QMConfig::load(2, missingValue);
    EXPECT_FALSE(fromCommandLine);
    EXPECT_NE(fromCommandLine.message.find("--server"), std::string::npos);
    EXPECT_EQ(kServerBaseURL(), "http://good.example");
}

TEST_F(QMConfigTest, AnswerLimitFromTheEnvironmentOrTheFile)
{
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kMaxAnswerBytes(), QMConfig::kDefaultMaxAnswerBytes);
    writeConfig("max_answer_bytes = 2048\n");
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kMaxAnswerBytes(), 2048u);
    setenv(kLimitVariable, "4096", 1);
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kMaxAnswerBytes(), 4096u) << "the environment comes before the file";
    // Zero, a negative number, a number with a unit and one too large for 64 bits. The file still
    // says 2048, so the expected 4096 also shows that a refused variable does not fall back to the
    // file.
    for (const char* bad : {"0", "-1", "12kb", "99999999999999999999999"}) {
        setenv(kLimitVariable, bad, 1);
        const auto result = QMConfig::load();
        EXPECT_FALSE(result) << bad;
        EXPECT_NE(result.message.find(kLimitVariable), std::string::npos) << result.message;
        EXPECT_EQ(kMaxAnswerBytes(), 4096u) << "a refused setting changes nothing";
    }
    // With both sources gone, a successful load returns to the default: a value lasts no longer
    // than its source once a load is accepted.
    unsetenv(kLimitVariable);
    std::filesystem::remove(configPath());
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kMaxAnswerBytes(), QMConfig::kDefaultMaxAnswerBytes);
}

TEST_F(QMConfigTest, RequestTimeOutsFromTheEnvironmentOrTheFile)
{
    struct Setting {
        const char* key;
        const char* variable;
        // A pointer to the accessor and not a stored number, so the value is read anew after each
        // load.
        double (*value)();
        double builtIn;
    };
    for (const Setting& setting :
         {Setting{"request_timeout_seconds", "FOLVANE_REQUEST_TIMEOUT_SECONDS", &kRequestTimeoutSeconds, 15},
          Setting{"signal_request_timeout_seconds", "FOLVANE_SIGNAL_REQUEST_TIMEOUT_SECONDS", &kSignalRequestTimeoutSeconds,
                  60}}) {
        SCOPED_TRACE(setting.key);
        ASSERT_TRUE(QMConfig::load());
        EXPECT_EQ(setting.value(), setting.builtIn);
        // Fractions are allowed, and 2.5 is exact in binary, so comparing the doubles with
        // EXPECT_EQ is sound.
        writeConfig(std::string(setting.key) + " = 2.5\n");
        ASSERT_TRUE(QMConfig::load());
        EXPECT_EQ(setting.value(), 2.5);
        setenv(setting.variable, "4", 1);
        ASSERT_TRUE(QMConfig::load());
        EXPECT_EQ(setting.value(), 4) << "the environment comes before the file";
        // "nan" and "inf" are refused although common number parsers take them. The empty text
        // must stay last: it loads successfully and brings back the file's 2.5, while the other
        // cases expect 4 to be still in force.
        for (const char* bad : {"0", "-1", "1s", "nan", "inf", "86401", ""}) {
            setenv(setting.variable, bad, 1);
            const auto result = QMConfig::load();
            if (*bad == 0) {
                // An empty value counts as not set: the file's.
                EXPECT_TRUE(result);
                EXPECT_EQ(setting.value(), 2.5);
                continue;
            }
            EXPECT_FALSE(result) << bad;
            EXPECT_NE(result.message.find(setting.variable), std::string::npos) << result.message;
            EXPECT_EQ(setting.value(), 4) << "a refused setting changes nothing";
        }
        unsetenv(setting.variable);
        // The next setting in the loop begins by expecting its built-in value, so file and
        // variable must be gone by then.
        std::filesystem::remove(configPath());
        ASSERT_TRUE(QMConfig::load());
        EXPECT_EQ(setting.value(), setting.builtIn);
    }
}

TEST_F(QMConfigTest, StoreItemNumberFromTheEnvironmentOrTheFileDigitsOnly)
{
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kAppStoreItemID(), QMConfig::kDefaultAppStoreItemID);
    writeConfig("app_store_item_id = 123456\n");
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kAppStoreItemID(), "123456");
    setenv(kItemVariable, "654321", 1);
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kAppStoreItemID(), "654321") << "the environment comes before the file";
    // The number is kept as text and must be digits throughout. After a refusal the last accepted
    // 654321 stays, not the file's 123456.
    for (const char* bad : {"12a", "-1", "id=1"}) {
        setenv(kItemVariable, bad, 1);
        EXPECT_FALSE(QMConfig::load()) << bad;
        EXPECT_EQ(kAppStoreItemID(), "654321") << "a refused setting changes nothing";
    }
}

TEST_F(QMConfigTest, TheWeChatTokenAddressAndTheKitsComeFromTheSettings)
{
    // The kits keep state outside the fixture's care. They are reset here as well as at the end,
    // because a failed ASSERT leaves a test before its last lines.
    kits::QQKit::reset();
    kits::WeChatShareKit::reset();
    kits::WeiboKit::reset();
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kWeChatTokenURL(), QMConfig::kDefaultWeChatTokenURL);
    // The app states are graded: "old" is installed but lacks the API, "no_sso" is installed
    // without single sign-on, and "no_share" can sign on but not share. The outcome settings in
    // the last line only have to be accepted here.
    writeConfig("wechat_token_url = http://127.0.0.1:9/sns/oauth2/access_token/\n"
                "wechat_app = old\nqq_app = no_sso\nqzone_app = missing\nweibo_app = no_share\n"
                "wechat_share = cancelled\nweibo_share = failed\nqq_login = no_network\n");
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kWeChatTokenURL(), "http://127.0.0.1:9/sns/oauth2/access_token");
    EXPECT_TRUE(kits::WeChatShareKit::isWXAppInstalled());
    EXPECT_FALSE(kits::WeChatShareKit::isWXAppSupportApi());
    EXPECT_TRUE(kits::QQKit::isQQInstalled());
    EXPECT_FALSE(kits::QQKit::isQQSupportSSOLogin());
    EXPECT_FALSE(kits::QQKit::isQZoneInstalled());
    EXPECT_TRUE(kits::WeiboKit::isCanSSOInWeiboApp());
    EXPECT_FALSE(kits::WeiboKit::isCanShareInWeiboApp());
    setenv(kTokenVariable, "https://token.example/x", 1);
    ASSERT_TRUE(QMConfig::load());
    EXPECT_EQ(kWeChatTokenURL(), "https://token.example/x") << "the environment comes before the file";

    // A value a kit does not take, or a token address that is none, refuses the file
    // and changes nothing.
    for (const char* bad : {"wechat_app = maybe\n", "qq_login = yes\n", "wechat_token_url = ftp://x\n"}) {
        unsetenv(kTokenVariable);
        // The valid first line would make WeChat missing if lines were applied as they are read.
        // It must still count as installed afterwards, so the whole file has to be accepted before
        // a kit changes.
        writeConfig(std::string("wechat_app = missing\n") + bad);
        const auto result = QMConfig::load();
        EXPECT_FALSE(result) << bad;
        EXPECT_FALSE(result.message.empty());
        EXPECT_TRUE(kits::WeChatShareKit::isWXAppInstalled()) << bad;
        EXPECT_EQ(kWeChatTokenURL(), "https://token.example/x") << bad;
    }
    kits::QQKit::reset();
    kits::WeChatShareKit::reset();
    kits::WeiboKit::reset();
}

// The refused "1" is tried after "yes", so that the camera staying available cannot be mistaken
// for the default, which is no camera.
TEST_F(QMConfigTest, TheCameraExistsOnlyWhenTheSettingsSaySo)
{
    using Picker = ui::ImagePickerController;
    ASSERT_TRUE(QMConfig::load());
    EXPECT_FALSE(kCameraAvailable());
    EXPECT_FALSE(Picker::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera));
    EXPECT_TRUE(Picker::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::PhotoLibrary));
    writeConfig("camera_available = yes\n");
    ASSERT_TRUE(QMConfig::load());
    EXPECT_TRUE(kCameraAvailable());
    EXPECT_TRUE(Picker::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera));
    // A value that is neither refuses the file and keeps the camera as it was.
    writeConfig("camera_available = 1\n");
    EXPECT_FALSE(QMConfig::load());
    EXPECT_TRUE(kCameraAvailable());
    writeConfig("camera_available = no\n");
    ASSERT_TRUE(QMConfig::load());
    EXPECT_FALSE(Picker::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera));
}

TEST_F(QMConfigTest, MessagesNeverHoldThePassPhrase)
{
    const std::string secret = kSecret;
    // Each file puts the secret where an error message might quote it: in a line without "=",
    // beside a bad address, as an unknown key, and as the value of a misspelled key.
    const std::string badFiles[] = {
        "pass_phrase " + secret + "\n",                       // no "="
        "pass_phrase = " + secret + "\nserver_url = gopher://x\n",
        "server_url = http://ok.example\n" + secret.substr(0, 10) + "=" + secret.substr(10) + "\n", // pasted alone
        "server_url = http://ok.example\npassphrase = " + secret + "\n",
    };
    for (const auto& file : badFiles) {
        writeConfig(file);
        const auto result = QMConfig::load();
        EXPECT_FALSE(result) << result.message;
        EXPECT_FALSE(result.message.empty());
        // Searches for the first ten characters only, because the third file splits the secret
        // there and a message quoting the unknown key would reveal just that half.
        EXPECT_EQ(result.message.find(secret.substr(0, 10)), std::string::npos) << result.message;
    }
    // The line is named instead.
    writeConfig("sever_url = http://x\n");
    EXPECT_NE(QMConfig::load().message.find("line 1"), std::string::npos);

    std::filesystem::remove(configPath());
    // Here the pass phrase is valid and the address is refused, so the error concerns a different
    // setting than the secret.
    setenv(kPassVariable, kSecret, 1);
    setenv(kServerVariable, "mailto:x", 1);
    const auto result = QMConfig::load();
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message.find(secret), std::string::npos) << result.message;
}

} // namespace

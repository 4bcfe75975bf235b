#include "tests/damaged_tour/DamagedTour.h"

#include "app/AppDelegate.h"
#include "app/DemoStandIns.h"
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/app/QMAppServices.h"
#include "core/QMEnvelope.h"
#include "core/TJUserDefaults.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/db/QMDataBase.h"
#include "core/db/QMResultSet.h"
#include "core/db/QMSQLStatement.h"
#include "core/model/QMBook.h"
#include "core/model/QMUserBase.h"
#include "core/TJCacheFlag.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMStateChange.h"

#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/util/QMSafeString.h"
#include "library/TJDownloadManager.h"
#include <SQLiteCpp/Database.h>
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/PaymentQueue.h"
#include "platform/net/Reachability.h"
#include "platform/render/ScriptRunner.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "purchase/spend/TJConsumeManager.h"
#include "server/DemoLibrary.h"
#include "server/DemoRoutes.h"
#include "server/DemoServer.h"
#include "server/HttpDate.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/InstalledDemoLibrary.h"
#include "tests/support/RunProgram.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <atomic>
#include <csignal>
#include <charconv>
#include <chrono>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <variant>

#include <sys/wait.h>

namespace test {

using nlohmann::json;

const char* const kDamagedTourSteps = R"(# The first start: the guide, the gender, the shelf tab.
swipe left
wait 1
swipe left
wait 1
swipe left
wait 1
tap 男生
wait 1
expect 书架

# A recharge from the personal centre (its guide tapped away) that reaches the high VIP
# grade, which a new shelf asks for.
tap 我的
wait 2
tap-at 187 500
wait 1
tap 充值
wait 2
tap 128元
wait 2
tap AppStore
wait 2
tap 购买
wait 1
expect 充值成功
wait 2
expect 充值完成
tap 完成
wait 2
tap-name back
wait 1
tap-name back
wait 2

# Back on the shelf: a shelf added from the title's list.
tap 书架
wait 2
expect 书架
tap-name shelf_title
wait 1
tap 书架管理
wait 1
tap 添加新的书架（限高级VIP）
wait 1
type 收藏夹
tap 确认
wait 2
expect 收藏夹
tap-name back
wait 1

# The shelf's books downloaded: their catalogues and free chapters stored.
tap-name shelf_download_manager
wait 1
tap-name download_button
wait 5
tap-name back
wait 1

# The first book read, its catalogue, and a paid chapter bought by the automatic
# purchase; then back to the shelf.
tap 唐诗三百首
wait 3
tap-name Guide_Read
wait 1
expect 第1章 感遇・其一
swipe left
wait 1
tap-at 187 330
wait 1
tap-name Read_Catalogue
wait 2
tap 倒序
wait 1
tap 第20章 宫词
wait 3
expect 此章节是VIP章节，订阅之后才能阅读
tap-name 自动订阅下一章
wait 5
expect-not 此章节是VIP章节，订阅之后才能阅读
expect-not 章节数据出错，请退出后重新阅读，如果仍然提示此错误，请将此书从书架删除后再次阅读
swipe left
wait 2

# Tickets and a reward cast from the more menu's sheets, as a reader gives them: a
# recommendation ticket, a monthly ticket and a reward of the least amount (its first
# radio button), each sheet opened from the tap menu's more menu, whose lower rows come
# up with a drag over it (a sheet leaves the tap menu open: a tap closes it, the next
# opens it again).
tap-at 187 330
wait 1
tap-name Read_More
wait 1
tap-name Read_Recommend
wait 1
tap 投推荐票
expect 投推荐票成功
wait 2
tap-at 187 330
wait 1
tap-at 187 330
wait 1
tap-name Read_More
wait 1
drag 187 640 187 480
wait 1
tap-name Read_Ticket
wait 1
tap 投出月票
expect 投月票成功
wait 2
tap-at 187 330
wait 1
tap-at 187 330
wait 1
tap-name Read_More
wait 1
drag 187 640 187 480
wait 1
tap-name Read_Money
wait 1
tap-at 25 542
tap 确定打赏
expect 打赏成功
wait 2

# Back to the shelf from the reader's top bar (the first tap closes the tap menu a
# sheet left open, the second opens it again).
tap-at 187 330
wait 1
tap-at 187 330
wait 1
tap-name Read_Back
wait 2
expect 书架

# The reader's profile from the personal centre.
tap 我的
wait 2
tap-name photoBtn
wait 2
expect 个人信息
tap-name back
wait 2

# Back on the shelf.
tap 书架
wait 2
expect 书架
)";

const char* const kLoginByHandSteps = R"(tap 我的
wait 2
swipe up
wait 1
tap 切换账户
wait 1
expect 切换账号
tap-name login_account
type 13800138000
tap-name login_password
type reader123
tap-name login_button
)";

namespace {

// A request seen a third time since the last input is a loop the app runs by itself;
// the damage then stops, so that a loop that lives on it ends and the run goes on.
constexpr int kMostSendsWithoutInput = 2;

// Ids of every kind are a sound server's whole numbers: decimal, no leading zero, 1 up
// to 2^63 - 1.
bool isPlainId(const std::string& text)
{
    if (text.empty() || text.size() > 19 || text[0] == '0') return false;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 1;
}

// The writers store a missing text as "(null)", as the records always have.
bool isAbsent(const std::string& value)
{
    return value.empty() || value == QMStoredText(std::nullopt);
}

bool isInput(const std::string& step)
{
    const std::string command = step.substr(0, step.find(' '));
    return command == "tap" || command == "tap-name" || command == "tap-at" || command == "type" ||
           command == "return" || command == "swipe" || command == "drag";
}

// The balances ("rest_qmb", a whole number as text or number) an answer reports.
void reportedBalances(const json& data, std::set<int64_t>& balances)
{
    if (data.is_array()) {
        for (const auto& item : data) reportedBalances(item, balances);
        return;
    }
    if (!data.is_object()) return;
    for (const auto& [name, value] : data.items()) {
        if (name != "rest_qmb") {
            reportedBalances(value, balances);
            continue;
        }
        int64_t balance = -1;
        const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        if (std::from_chars(text.data(), text.data() + text.size(), balance).ptr == text.data() + text.size() &&
            balance >= 0)
            balances.insert(balance);
    }
}

// The chapters of the demo library that a sound answer leaves out: a volume's list
// those above its highest position it does not list, a book's volume list the chapters
// of the volumes it does not list.
std::set<std::string> droppedChapters(std::string_view path, const server::DemoService::Fields& fields,
                                      const json& data, const server::DemoLibrary& library)
{
    const auto field = [&](const char* name) {
        auto found = fields.find(name);
        return found == fields.end() ? std::string() : found->second;
    };
    const auto listed = [&](const char* list, const char* key) {
        std::set<std::string> ids;
        for (const auto& item : data.value(list, json::array()))
            if (item.is_object() && item.contains(key)) ids.insert(item[key].is_string() ? item[key].get<std::string>()
                                                                                         : item[key].dump());
        return ids;
    };
    std::set<std::string> dropped;
    for (const auto& book : library.books())
        for (const auto& division : book.divisions) {
            if (path == "chapter/get_updated_chapter_by_division_id" && division.divisionId == field("division_id")) {
                const auto kept = listed("chapter_list", "chapter_id");
                const json& highest = data.value("max_chapter_index", json("0"));
                const int64_t position =
                    highest.is_string() ? std::stoll(highest.get<std::string>()) : highest.get<int64_t>();
                for (const auto& chapter : division.chapters)
                    if (chapter.chapterIndex > position && !kept.count(chapter.chapterId))
                        dropped.insert(chapter.chapterId);
            }
            if (path == "book/get_division_list" && book.bookId == field("book_id") &&
                !listed("division_list", "division_id").count(division.divisionId))
                for (const auto& chapter : division.chapters) dropped.insert(chapter.chapterId);
        }
    return dropped;
}

// What the server saw, filled on its request threads.
class RequestLog {
public:
    RequestLog(std::optional<Damage> damage, const SoundRewrite* rewrite, const server::DemoLibrary& library)
        : m_damage(std::move(damage))
        , m_bound(m_damage && m_damage->bound)
        , m_rewrite(rewrite)
        , m_library(library)
    {
    }

    void answer(std::string_view path, const server::DemoService::Fields& fields, server::Envelope& envelope)
    {
        std::lock_guard lock(m_mutex);
        m_answered.emplace_back(path);
        if (const auto info = envelope.data.find("reader_info");
            m_bound && info != envelope.data.end() && info->is_object())
            (*info)["phone_num"] = kBoundPhone;
        // The reader's account and token are left out: a silent login changes them, and
        // the request it repeats is still the same request.
        std::string key(path);
        for (const auto& [name, value] : fields)
            if (name != "account" && name != "login_token") key += "&" + name + "=" + value.substr(0, 64);
        if (++m_sinceInput[key] > kMostSendsWithoutInput) {
            if (m_reported.insert(key).second)
                m_repeats.push_back(key.substr(0, 200) + " sent " + std::to_string(m_sinceInput[key]) +
                                    " times since \"" + m_lastInput + "\"");
            m_damage.reset();
            m_rewriteStopped = true;
        }
        auto known = std::find_if(m_paths.begin(), m_paths.end(), [&](const auto& p) { return p.path == path; });
        if (known == m_paths.end()) known = m_paths.insert(m_paths.end(), {std::string(path), {}, 0});
        for (auto& name : damageableKeys(envelope.data)) known->keys.insert(name);
        const size_t answered = known->answers++;
        bool changed = false;
        if (m_damage && m_damage->path == path && !(m_damage->later && answered == 0)) {
            damageAnswer(envelope, *m_damage);
            changed = true;
        } else if (m_rewrite && m_rewrite->rewrite && !m_rewriteStopped) {
            // A rewrite that throws is a fault of the table, not of the app: it is told.
            try {
                changed = m_rewrite->rewrite(AnswerTurn{path, fields, answered, m_lastInput, m_library, m_inputs}, envelope);
            } catch (const std::exception& error) {
                m_rewriteFailures.push_back(std::string(path) + ": " + error.what());
            }
        }
        AnswerKinds& kinds = m_kinds[std::string(path)];
        if (!changed) {
            if (envelope.code == "100000") kinds.learn(envelope.data);
            return;
        }
        ++m_damaged;
        // A changed answer a sound server may send is the server's truth: what it leaves
        // out may go.
        if (envelope.code == "100000" && kinds.isSound(envelope.data)) {
            m_droppedBySound.merge(droppedChapters(path, fields, envelope.data, m_library));
            reportedBalances(envelope.data, m_balancesReported);
        } else {
            m_everyChangeSound = false;
        }
    }

    // Each step before it runs: a tap, swipe or typing starts the count again.
    void step(const std::string& step)
    {
        if (!isInput(step)) return;
        std::lock_guard lock(m_mutex);
        m_lastInput = step;
        ++m_inputs;
        m_sinceInput.clear();
    }

    // An input the harness makes itself, as the reader's own tap would (the app's own
    // reward of a mover row): the count starts again.
    void input(std::string label)
    {
        std::lock_guard lock(m_mutex);
        m_lastInput = std::move(label);
        ++m_inputs;
        m_sinceInput.clear();
    }

    // A new process starts the app again after a kill, with no input. The killed run's
    // inputs were not told here, so its sends are not judged (the in-process rows walk
    // the same steps); what the new one sends counts from now.
    void startAgain(std::string label)
    {
        std::lock_guard lock(m_mutex);
        m_lastInput = std::move(label);
        m_sinceInput.clear();
        m_reported.clear();
        m_repeats.clear();
    }

    // Whether a request was sent a third time without an input: the damage and the
    // rewrite then stop, so that a loop that lives on them ends and the run goes on.
    bool repeated()
    {
        std::lock_guard lock(m_mutex);
        return m_rewriteStopped;
    }

    // A failure of the row's own rewrite or preparation (a fault of the table).
    void rewriteFailed(std::string failure)
    {
        std::lock_guard lock(m_mutex);
        m_rewriteFailures.push_back(std::move(failure));
    }

    // The last input's step.
    std::string lastInput()
    {
        std::lock_guard lock(m_mutex);
        return m_lastInput;
    }

    // The paths answered so far, first answered first.
    std::vector<std::string> answered()
    {
        std::lock_guard lock(m_mutex);
        return m_answered;
    }

    void fill(TourOutcome& outcome)
    {
        std::lock_guard lock(m_mutex);
        outcome.repeats = m_repeats;
        outcome.damagedAnswers = m_damaged;
        outcome.everyChangeSound = m_damaged > 0 && m_everyChangeSound;
        outcome.balancesSeen.insert(m_balancesReported.begin(), m_balancesReported.end());
        outcome.rewriteFailures = m_rewriteFailures;
        outcome.droppedBySound = m_droppedBySound;
        for (const auto& [path, keys, answers] : m_paths)
            outcome.paths.push_back({path, {keys.begin(), keys.end()}, answers});
    }

private:
    std::mutex m_mutex;
    std::optional<Damage> m_damage;
    bool m_bound;
    const SoundRewrite* m_rewrite;
    const server::DemoLibrary& m_library;
    std::string m_lastInput = "the launch";
    size_t m_inputs = 0;
    bool m_rewriteStopped = false;
    std::map<std::string, int> m_sinceInput;
    std::set<std::string> m_reported;
    std::vector<std::string> m_repeats;
    std::vector<std::string> m_rewriteFailures;
    std::vector<std::string> m_answered;
    std::map<std::string, AnswerKinds> m_kinds;
    std::set<std::string> m_droppedBySound;
    struct Path {
        std::string path;
        std::set<std::string> keys;
        size_t answers;
    };
    std::vector<Path> m_paths;
    size_t m_damaged = 0;
    bool m_everyChangeSound = true;
    std::set<int64_t> m_balancesReported;
};

std::vector<std::string> tableNames()
{
    std::vector<std::string> tables;
    QMDataBase::shareInstance()->queryWithSQL("select name from sqlite_master where type = 'table' order by name",
                                              [&](QMResultSet& rs) {
                                                  while (rs.next()) tables.push_back(rs.stringForColumn("name").value_or(""));
                                              });
    return tables;
}

// Every stored row of every table, as column name to text (null as absent).
StoredRows storedRows()
{
    StoredRows rows;
    for (const auto& table : tableNames()) {
        QMDataBase::shareInstance()->queryWithSQL("select * from " + QMQuoteIdentifier(table), [&](QMResultSet& rs) {
            while (rs.next()) {
                auto& row = rows[table].emplace_back();
                for (int i = 0; i < rs.columnCount(); ++i) {
                    const std::string name = rs.columnName(i);
                    if (!rs.columnIsNull(name)) row[name] = rs.stringForColumn(name).value_or("");
                }
            }
        });
    }
    return rows;
}

// The chapter ids of every row that names a chapter and its access. Read after every
// step of a walk: only the tables with both columns, and only those two.
std::set<std::string> storedChapters(bool readableOnly)
{
    std::set<std::string> chapters;
    const auto db = QMDataBase::shareInstance();
    for (const auto& table : tableNames()) {
        const std::string quoted = QMQuoteIdentifier(table);
        std::set<std::string> columns;
        db->queryWithSQL("select * from " + quoted + " limit 0", [&](QMResultSet& rs) {
            for (int i = 0; i < rs.columnCount(); ++i) columns.insert(rs.columnName(i));
        });
        if (!columns.count("chapter_id") || !columns.count("auth_access")) continue;
        db->queryWithSQL("select chapter_id, auth_access from " + quoted +
                             " where chapter_id is not null and auth_access is not null",
                         [&](QMResultSet& rs) {
                             while (rs.next())
                                 if (!readableOnly || rs.stringForColumn("auth_access").value_or("") == "1")
                                     chapters.insert(table + ":" + rs.stringForColumn("chapter_id").value_or(""));
                         });
    }
    return chapters;
}

// The demo server's chapter ids are its book's id times 100000 and the chapter's
// number, past 2^31: they are its own, not junk an answer brought.
std::set<std::string> libraryIds(const server::DemoLibrary& library)
{
    std::set<std::string> ids;
    for (const auto& book : library.books()) {
        ids.insert(book.bookId);
        for (const auto& division : book.divisions) {
            ids.insert(division.divisionId);
            for (const auto& chapter : division.chapters) ids.insert(chapter.chapterId);
        }
    }
    return ids;
}

std::vector<std::string> badIds(const std::set<std::string>& serverIds)
{
    std::vector<std::string> bad;
    for (const auto& [table, rows] : storedRows())
        for (const auto& row : rows)
            for (const auto& [column, value] : row)
                if (column.ends_with("_id") && !isAbsent(value) && !isPlainId(value) &&
                    !serverIds.count(value))
                    bad.push_back(table + "." + column + " = " + value.substr(0, 40));
    for (const auto& key : ns::UserDefaults::standard().allKeys())
        if (key.starts_with("buy_") && !isPlainId(key.substr(4))) bad.push_back("user defaults key " + key.substr(0, 40));
    return bad;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items) text += "\n  " + item;
    return text;
}

std::string joined(const std::set<std::string>& items)
{
    return joined(std::vector<std::string>(items.begin(), items.end()));
}

// The app pointed at the server at `serverURL`, its reader, database and downloads as
// a start finds them on the data root.
void pointTheAppAt(const std::string& serverURL)
{
    (void)QMConfig::load(std::optional<std::string_view>(serverURL));
    net::Reachability::shared()->setStatus(net::NetworkStatus::ReachableViaWiFi);
    QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    QMDataBase::resetShareInstance();
    TJDownloadManager::resetShareInstance();
}

// The app launched in-process, with the store and the photo library as the app has them
// (the tour buys a package and picks an avatar), and the driver of its window.
struct LaunchedApp {
    static ui::Window::Ptr shownWindow()
    {
        installDemoStandIns();
        auto window = ui::Window::create();
        window->makeKeyAndVisible();
        return window;
    }
    static std::shared_ptr<AppDelegate> launched(const ui::Window::Ptr& window)
    {
        auto delegate = std::make_shared<AppDelegate>(window);
        delegate->didFinishLaunchingWithOptions();
        delegate->applicationDidBecomeActive();
        return delegate;
    }

    ui::Window::Ptr window = shownWindow();
    std::shared_ptr<AppDelegate> delegate = launched(window);
    render::UIDriver driver{window};
    render::ScriptRunner runner{driver, ns::Sandbox::dataRoot() / "shots"};
};

// What the reader is told now, at the step of the line `step`: stamped with the reader who
// holds the app and the tour's clock.
TourOutcome::Told toldNow(std::string_view text, int step)
{
    return {std::string(text), step, QMSafeString(QMUserBase::shareInstance()->phone_num), ns::now()};
}

// The launched app's services, each toast's words noted on the way: a toast the next
// one replaces at once is never on the screen for a step to find.
class ToastNoting : public QMAppServices {
public:
    ToastNoting() : m_app(QMAppServices::shared()) {}
    void showAlertViewWith(std::string_view message) override
    {
        note(message);
        m_app->showAlertViewWith(message);
    }
    void showAlertViewWithAtIndex(std::string_view message, unsigned location) override
    {
        note(message);
        m_app->showAlertViewWithAtIndex(message, location);
    }
    void showSuccess(std::string_view title, std::string_view message) override
    {
        note(message);
        m_app->showSuccess(title, message);
    }
    void setNetworkActivityIndicatorVisible(bool visible) override { m_app->setNetworkActivityIndicatorVisible(visible); }
    void getPublicDataFromServer() override { m_app->getPublicDataFromServer(); }
    void setWindowRootScene(std::string_view storyboard, std::string_view identifier, QMRootContainer container) override
    {
        m_app->setWindowRootScene(storyboard, identifier, container);
    }

    std::vector<std::string> toasts;
    // Each toast stamped (toldNow), and the line of the step under way (0: none).
    std::vector<TourOutcome::Told> told;
    int step = 0;

private:
    void note(std::string_view message)
    {
        toasts.emplace_back(message);
        told.push_back(toldNow(message, step));
    }

    std::shared_ptr<QMAppServices> m_app;
};

// Walks the headless script `steps`, `take` taking each step (with its line number) and
// telling how it went. A failed step leaves the screen elsewhere than the rest of its
// section expects: the walk goes on at the next section (each failed find costs real
// time). The first failure's message, or nothing.
std::string walkSections(const std::string& steps,
                         const std::function<render::ScriptRunner::Result(const std::string& step, int number)>& take)
{
    std::string firstFailure;
    std::istringstream lines(steps);
    int number = 0;
    bool skipping = false;
    for (std::string step; std::getline(lines, step);) {
        ++number;
        if (step.empty()) skipping = false;
        if (skipping || step.empty() || step.starts_with('#')) continue;
        const auto result = take(step, number);
        if (!result.succeeded) {
            if (firstFailure.empty()) firstFailure = result.message;
            skipping = true;
        }
    }
    return firstFailure;
}

// What a wait status says.
std::string statusText(const std::optional<int>& status)
{
    if (!status) return "it hung";
    if (WIFSIGNALED(*status)) return "signal " + std::to_string(WTERMSIG(*status));
    return "it ended with status " + std::to_string(WEXITSTATUS(*status));
}

// How the clock of the start after a kill or a close stands: where every test starts it
// ("anew", before every noted send), running on from the last noted send ("on"), a day
// and an hour after it ("day-later") or as long before it ("day-back").
constexpr const char* kClockAnew = "anew";
constexpr const char* kClockRunsOn = "on";
constexpr const char* kClockDayLater = "day-later";
constexpr const char* kClockDayBack = "day-back";

// Starts this binary's kKilledTourTest in a process of its own on this data root
// against the server at `serverURL`, to take the part `part` ("walk": the tour until it
// is killed; "start": the start after the kill, its clock standing as `clock` says): its
// process id, or -1.
int startKilledTourPart(const char* part, const std::string& serverURL, const char* clock = kClockAnew)
{
    return startProgram({builtProgram("tests/test_damaged_tour"), std::string("--gtest_filter=") + kKilledTourTest},
                        {std::string("FOLVANE_KILLED_TOUR=") + part, std::string("FOLVANE_KILLED_TOUR_CLOCK=") + clock,
                         "FOLVANE_KILLED_TOUR_ROOT=" + ns::Sandbox::dataRoot().string(),
                         "FOLVANE_KILLED_TOUR_URL=" + serverURL, "GTEST_TOTAL_SHARDS=1", "GTEST_SHARD_INDEX=0"});
}

// A killed row's tour, in a process of its own against `proxy`, killed (SIGKILL) from
// the proxy's thread the moment the server has answered the lost request to `killedAt`,
// before any of the answer goes back. What went otherwise, or nothing.
std::string runUntilKilled(DroppingProxy& proxy, const std::string& killedAt)
{
    struct Kill {
        std::atomic<int> pid{-1};
        std::atomic<bool> done{false};
    };
    const auto kill = std::make_shared<Kill>();
    proxy.setAnsweredHook([kill, killedAt](const std::string& path) {
        if (path != killedAt || kill->done) return;
        if (const int pid = kill->pid.load(); pid > 0 && ::kill(pid, SIGKILL) == 0) kill->done = true;
    });
    const int pid = startKilledTourPart("walk", proxy.baseURL());
    if (pid < 0) return "the tour's process did not start";
    kill->pid = pid;
    const auto status = waitForProgram(pid);
    proxy.setAnsweredHook(nullptr);
    if (kill->done && status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) return {};
    return "the tour's process was not killed at the answer of " + killedAt + " (" + statusText(status) + ")";
}

// What the start after a kill held when it was done, written by its process for the row's.
constexpr const char* kStartAfterKillFile = "start_after_kill.json";

// What the app started again after a kill or a close held, in a process of its own
// against `serverURL`, with no tap, once the changes the run before left pending were
// read back (its reader in memory, the changes still pending, the toasts it showed), or
// a failure's text.
std::variant<json, std::string> startAfterKill(const std::string& serverURL, const char* clock)
{
    const int pid = startKilledTourPart("start", serverURL, clock);
    if (pid < 0) return std::string("the start after the kill did not start");
    const auto status = waitForProgram(pid);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return "the start after the kill failed (" + statusText(status) + ")";
    json held = json::parse(ns::readFile(ns::Sandbox::dataRoot() / kStartAfterKillFile).value_or(""), nullptr, false);
    if (!held.is_object()) return std::string("the start after the kill told nothing of what it held");
    return held;
}

// The app started again so, this process then reading what it left: its reader, the
// changes still pending and its toasts (those telling `success` counted) taken into
// `outcome`, or its failure as the failed step.
void startAgain(const std::string& serverURL, const char* clock, const std::string& success, TourOutcome& outcome)
{
    const auto held = startAfterKill(serverURL, clock);
    ns::UserDefaults::resetStandard();
    TJUserDefaults::resetShareInstance();
    pointTheAppAt(serverURL);
    if (const auto* failure = std::get_if<std::string>(&held)) {
        if (outcome.failedStep.empty()) outcome.failedStep = *failure;
        return;
    }
    const json& report = std::get<json>(held);
    QMUserBase::shareInstance()->unarchiveObject(report.value("reader", json::object()));
    for (const auto& change : report.value("pending", json::array()))
        outcome.pendingAfterStart.push_back(change.is_string() ? change.get<std::string>() : change.dump());
    for (const auto& toast : report.value("toasts", json::array())) {
        if (!toast.is_string()) continue;
        outcome.toasts.push_back(toast.get<std::string>());
        if (!success.empty() && toast == success) ++outcome.successesShown;
    }
}

// What a kill left unreadable on the data root: the database not intact, the user
// defaults no property list. Read before the app starts again.
std::vector<std::string> storedDataDamage()
{
    std::vector<std::string> damage;
    QMDataBase::resetShareInstance();
    std::vector<std::string> integrity;
    QMDataBase::shareInstance()->queryWithSQL("PRAGMA integrity_check", [&](QMResultSet& rs) {
        while (rs.next()) integrity.push_back(rs.stringForColumn("integrity_check").value_or(""));
    });
    if (integrity != std::vector<std::string>{"ok"}) damage.push_back("the database is not intact" + joined(integrity));
    QMDataBase::resetShareInstance();
    const auto defaults = ns::UserDefaults::standard().filePath();
    if (std::filesystem::exists(defaults) && !ns::readPropertyList(defaults))
        damage.push_back("the user defaults are no property list: " + defaults.string());
    return damage;
}

} // namespace

TourOutcome DamagedTourTest::runTour(const std::optional<Damage>& damage) { return walk(damage, nullptr, nullptr, nullptr); }

TourOutcome DamagedTourTest::runTour(const SoundRewrite& rewrite) { return walk(std::nullopt, &rewrite, nullptr, nullptr); }

TourOutcome DamagedTourTest::runTour(const LostAnswer& lost) { return walk(std::nullopt, nullptr, &lost, nullptr); }

std::string LostAnswer::describe() const
{
    static const std::map<DroppingProxy::Loss, const char*> names = {
        {DroppingProxy::Loss::Closed, "closed"},   {DroppingProxy::Loss::Cut, "cut"},
        {DroppingProxy::Loss::Late, "late"},       {DroppingProxy::Loss::BadGateway, "502"},
        {DroppingProxy::Loss::Redirect, "307"},    {DroppingProxy::Loss::Foreign, "foreign"},
        {DroppingProxy::Loss::ForeignUnsent, "foreign-unsent"}, {DroppingProxy::Loss::Bare, "bare"},
        {DroppingProxy::Loss::Held, "held"},       {DroppingProxy::Loss::GatewayLate, "gateway-late"},
        {DroppingProxy::Loss::Withheld, "withheld"}, {DroppingProxy::Loss::Unavailable, "503"}};
    if (clockAhead > 0) return path + " clock-ahead";
    if (!phoneZone.empty()) return path + (recordsZoneHours > 0 ? " zone-west" : " zone-east");
    if (dateAhead != 0) return path + " date-apart";
    if (gatewayDateAhead != 0) return path + " gateway-date";
    if (tapAgain) return path + " held-again";
    if (twinCasts)
        return path + (nextStart == NextStart::DayLater       ? " twin-day-later"
                       : nextStart == NextStart::ClockBack    ? " twin-clock-back"
                       : nextStart == NextStart::CastsDamaged ? " twin-casts-damaged"
                                                              : " twin-overlap");
    if (accountChange) return path + " account-change";
    if (accountChangeBack) return path + " account-change-back";
    if (screenClosed) return path + " screen-closed";
    if (answeredElsewhere) return path + " answered-elsewhere";
    if (maintenanceSeconds > 0) return path + " maintenance";
    if (dailyCasts > 0) return path + " daily-casts";
    if (moved)
        return path + (mover == Mover::Grant ? " moved-" : mover == Mover::OtherClient ? " other-" : " own-") +
               (sound ? "sound" : names.at(loss));
    if (killed)
        return path + (readBackLoss                           ? " kill-readback"
                       : loss == DroppingProxy::Loss::HeldOver ? " kill-held"
                                                               : " kill");
    if (readBackLoss) return path + " readback-" + names.at(*readBackLoss);
    if (!readBackFlag.is_null()) return path + " readback-flag-" + readBackFlag.dump();
    return path + " " + names.at(loss);
}

std::optional<std::string> readBackFlagOf(const std::string& path)
{
    static const std::map<std::string, std::string> flags = {
        {QMServerPaths::kFavor, "is_inshelf"},          {QMServerPaths::kDeleteShelfBook, "is_inshelf"},
        {QMServerPaths::kMoveToShelf, "is_inshelf"},    {QMServerPaths::kFollow, "is_following"},
        {QMServerPaths::kUnfollow, "is_following"},     {QMServerPaths::kDailyTaskBonus, "is_received_bonus"},
        {QMServerPaths::kPersonalTaskBonus, "is_received_bonus"}};
    const auto found = flags.find(path);
    return found == flags.end() ? std::nullopt : std::optional<std::string>(found->second);
}

namespace {

// Every member `key` of `data`, at any depth, in the form `set` gives: "1" or 1 as `set`,
// "0" or 0 as false or 0 (as `set` is a bool or a number).
void rewriteFlag(nlohmann::json& data, const std::string& key, const nlohmann::json& set)
{
    if (data.is_array())
        for (auto& item : data) rewriteFlag(item, key, set);
    if (!data.is_object()) return;
    for (auto& [name, value] : data.items()) {
        if (name != key) {
            rewriteFlag(value, key, set);
            continue;
        }
        if (value == "1" || value == 1) value = set;
        else if (value == "0" || value == 0) value = set.is_boolean() ? nlohmann::json(false) : nlohmann::json(0);
    }
}

// Something else moves the holdings of the reader who sent `fields` as the server makes
// the change answered by `answer`: a grant, or another client on the same login that
// rewards the same book with the reader's token (a spend of its own, asked of the server
// as any request is). A success answer that carries holdings carries them after both, as
// a server does when the other came first. `ownTap` tells the app's own reward as the
// reader's tap. What went wrong with the mover, or nothing.
std::string moveAsTheChangeIsMade(server::DemoService& service, LostAnswer::Mover mover,
                                  const server::DemoService::Fields& fields, server::Envelope& answer,
                                  std::function<void()> ownTap)
{
    const auto account = fields.find("account");
    if (account == fields.end() || answer.code != kResultCodeSuccess) return {};
    const auto reader =
        service.readers().findReader([&](const server::DemoReader& r) { return r.account == account->second; });
    if (!reader) return "no reader for the change's account";
    // The book the change names; a chapter's purchase names its chapter: the chapter's book.
    std::string bookId;
    if (const auto book = fields.find("book_id"); book != fields.end()) bookId = book->second;
    if (const auto chapter = fields.find("chapter_id"); bookId.empty() && chapter != fields.end())
        if (const auto* known = service.library().chapter(chapter->second)) bookId = known->bookId;
    if (mover == LostAnswer::Mover::OwnChange) {
        // The app's own reward of the book, sent as it hears the change's answer (or loses
        // it): the server makes it after the change.
        if (bookId.empty()) return "no book for the app's own reward";
        ns::DispatchQueue::main()->async([bookId, ownTap] {
            // The reader's tap on the reward, as the app sends it.
            if (ownTap) ownTap();
            auto book = std::make_shared<QMBook>();
            book->book_id = bookId;
            TJConsumeManager::tjConsumeAwardBook(book, 1, nullptr, nullptr);
        });
        return {};
    }
    if (mover == LostAnswer::Mover::OtherClient) {
        server::DemoService::Fields other = {{"qmb", "1"}};
        for (const char* name : {"account", "login_token"})
            if (const auto field = fields.find(name); field != fields.end()) other[name] = field->second;
        if (!bookId.empty()) other["book_id"] = bookId;
        const server::Envelope spent = service.handle(QMServerPaths::kReward, other);
        if (spent.code != kResultCodeSuccess) return "the other client's reward failed: " + std::string(spent.code);
    } else {
        (void)server::changeWallet(service, reader->readerId, [](server::DemoWallet& wallet) {
            wallet.balance += 10;
            wallet.monthTickets += 1;
            wallet.recommendTickets += 1;
            return server::Envelope::success(nlohmann::json::object());
        });
    }
    if (!answer.data.is_object() || !answer.data.contains("prop_info")) return {};
    const auto wallet = server::readerWallet(service, reader->readerId);
    answer.data["prop_info"]["rest_qmb"] = std::to_string(wallet.balance);
    answer.data["prop_info"]["rest_yp"] = std::to_string(wallet.monthTickets);
    answer.data["prop_info"]["rest_recommend"] = std::to_string(wallet.recommendTickets);
    return {};
}

// The steps that open the reader's more menu again after a sheet and tap its row `row`:
// the first tap closes the tap menu the sheet left open, the second opens it, and the
// menu's lower rows (`lowerRow`) come up with a drag over it.
std::string moreMenuRowAgain(std::string_view row, bool lowerRow)
{
    std::string steps = "tap-at 187 330\nwait 1\ntap-at 187 330\nwait 1\ntap-name Read_More\nwait 1\n";
    if (lowerRow) steps += "drag 187 640 187 480\nwait 1\n";
    return steps + "tap-name " + std::string(row) + "\nwait 1\n";
}

// The reader's road back to a change whose lost answer left its outcome unknown, one the
// server makes at most once and whose screen keeps it to be sent again: the same control
// tapped again, walked as a section of its own after the tour's section that sent it
// (`afterStep`). A recharge's receipt stays unfinished in the store's queue: the payment
// row tapped again offers it for recovery, and 确定 verifies it again; the server, which
// credited it when it made the change, tells it has it and credits nothing more, and the
// app reads the reader's record again.
struct RoadBack {
    const char* path;
    const char* afterStep;
    std::string steps;
    size_t taps; // the change's sends the road adds
    // The rows that take it: those whose answer was lost (Lost), or the rows of a mode of
    // their own, whose road is the mode's.
    enum class Rows { Lost, ClockAhead, TapAgain };
    Rows rows = Rows::Lost;
};
const RoadBack kRoadsBack[] = {
    {QMServerPaths::kVerifyRecharge, "tap 购买", R"(# The recharge whose answer was lost, taken up again on the same screen.
tap AppStore
wait 2
expect 检测到您之前有未完成的订单，恢复订单不会重复扣费，是否恢复？
tap 确定
wait 1
expect 该订单已充值，请勿重复提交
wait 2
tap-name back
wait 1
tap-name back
wait 2
)",
     1},
    // A second monthly ticket to the same book as the first: its request is lost on the
    // way, and the first's support record is not its own, whatever the clocks say (the
    // server's ahead of the app's, the server writing its times in another zone than the
    // app's, its Date apart from the clock that stamps its records).
    {QMServerPaths::kGiveMonthlyTicket, "tap-name Read_Ticket",
     "# The same monthly ticket cast again.\n" + moreMenuRowAgain("Read_Ticket", true) + R"(tap 投出月票
expect 正在处理中
wait 2
)",
     1, RoadBack::Rows::ClockAhead},
    // The recommendation ticket tapped again while its first request may still arrive:
    // told that its outcome is not known yet, and nothing sent; once the first can no
    // longer arrive (its late arrival passed), a tap sends.
    {QMServerPaths::kGiveRecommendTicket, "tap-name Read_Recommend",
     "# The recommendation ticket tapped again.\n" + moreMenuRowAgain("Read_Recommend", false) + R"(tap 投推荐票
expect 正在处理中
wait 30
)" + moreMenuRowAgain("Read_Recommend", false) + R"(tap 投推荐票
expect 投推荐票成功
wait 2
)",
     1, RoadBack::Rows::TapAgain},
};

// The tour's cast of a recommendation ticket, a monthly ticket or a reward: the more
// menu's row that opens its sheet (one of its lower rows, which come up with a drag), the
// steps that cast it and wait for its success, and the amount it casts.
struct TourCast {
    const char* path;
    const char* row;
    bool lowerRow;
    const char* cast;
    const char* told;
    const char* success;
    std::int64_t amount;
};
const TourCast kTourCasts[] = {
    {QMServerPaths::kGiveRecommendTicket, "Read_Recommend", false, "tap 投推荐票\n", "expect 投推荐票成功\nwait 2\n",
     "投推荐票成功", 1},
    {QMServerPaths::kGiveMonthlyTicket, "Read_Ticket", true, "tap 投出月票\n", "expect 投月票成功\nwait 2\n", "投月票成功", 1},
    {QMServerPaths::kReward, "Read_Money", true, "tap-at 25 542\ntap 确定打赏\n", "expect 打赏成功\nwait 2\n", "打赏成功",
     100},
};

const TourCast* tourCastOf(const std::string& path)
{
    for (const auto& tourCast : kTourCasts)
        if (path == tourCast.path) return &tourCast;
    return nullptr;
}

// The tap that confirms the tour's cast of `path`; empty for none.
std::string castTap(const std::string& path)
{
    const TourCast* tourCast = tourCastOf(path);
    if (!tourCast) return {};
    std::string cast = tourCast->cast;
    cast.pop_back();
    return cast.substr(cast.rfind('\n') == std::string::npos ? 0 : cast.rfind('\n') + 1);
}

// The words the reader is told when the tour's cast of `path` is made; empty for none.
std::string castSuccess(const std::string& path)
{
    const TourCast* tourCast = tourCastOf(path);
    return tourCast ? tourCast->success : std::string();
}

// The changes the app still owes the reader who holds the app a word of: not known yet, or
// known and not told him. (Another maker's wait for him.)
std::vector<std::string> changesOwedToTheHolder()
{
    std::vector<std::string> owed;
    const std::string holder = QMSafeString(QMUserBase::shareInstance()->account);
    for (const auto& entry : QMChangeJournal::all())
        if (!entry.known() || (!entry.told && entry.madeBy(holder))) owed.push_back(entry.path + " " + entry.form.dump());
    return owed;
}

// The journal's casts damaged as a file may be between two starts: what each cast held at
// its send (the records listed before it) cut short.
void damageKeptCasts()
{
    QMChangeJournal::forgetThisRun();
    SQLite::Database db(QMChangeJournal::filePath().string(), SQLite::OPEN_READWRITE);
    SQLite::Statement cut(db, "UPDATE journal SET held = '{\"listed_' WHERE path IN (?, ?)");
    cut.bind(1, QMServerPaths::kGiveMonthlyTicket);
    cut.bind(2, QMServerPaths::kReward);
    cut.exec();
}

// `steps` with the cast of `path` made twice, the second while the first may still be
// under way: the sheet opened again and confirmed at once, and its outcome waited for;
// with `endThere`, nothing after. Whether the tour casts it.
bool castTwiceAtOnce(std::string& steps, const std::string& path, bool endThere)
{
    for (const auto& tourCast : kTourCasts) {
        if (path != tourCast.path) continue;
        const std::string once = std::string(tourCast.cast) + tourCast.told;
        const size_t at = steps.find(once);
        if (at == std::string::npos) return false;
        const std::string twice = std::string(tourCast.cast) + "wait 1\n" +
                                  moreMenuRowAgain(tourCast.row, tourCast.lowerRow) + tourCast.cast + "wait 5\n";
        steps.replace(at, once.size(), twice);
        if (endThere) steps.resize(at + twice.size());
        return true;
    }
    return false;
}

// `steps` up to the cast of `path`, then the reader back to the shelf and logged in to the
// demo account by hand while the cast may still be under way, and its outcome waited for;
// nothing after. Whether the tour casts it.
bool castThenChangeAccount(std::string& steps, const std::string& path)
{
    for (const auto& tourCast : kTourCasts) {
        if (path != tourCast.path) continue;
        const size_t at = steps.find(std::string(tourCast.cast) + tourCast.told);
        if (at == std::string::npos) return false;
        steps = steps.substr(0, at) + tourCast.cast +
                "wait 1\ntap-at 187 330\nwait 1\ntap-at 187 330\nwait 1\ntap-name Read_Back\nwait 2\nexpect 书架\n" +
                kLoginByHandSteps + "wait 30\n";
        return true;
    }
    return false;
}

// A login by hand to the demo account of `phone` from the shelf, back on the shelf after
// it, with as few waits as its steps allow: each counts on the tour's clock.
std::string quickLoginByHand(const std::string& phone)
{
    return "tap 我的\nwait 1\nswipe up\nwait 1\ntap 切换账户\nexpect 切换账号\ntap-name login_account\ntype " + phone +
           "\ntap-name login_password\ntype reader123\ntap-name login_button\nwait 1\ntap 书架\nexpect 书架\n";
}

// `steps` with the reader logged in by hand to the demo account after the first start,
// up to the cast `tourCast`, not taken; nothing when the tour does not cast it.
std::optional<std::string> byHandUpToCast(const std::string& steps, const TourCast& tourCast)
{
    const std::string firstStart = "tap 男生\nwait 1\nexpect 书架\n";
    const size_t started = steps.find(firstStart);
    const size_t at = steps.find(std::string(tourCast.cast) + tourCast.told);
    if (started == std::string::npos || at == std::string::npos) return std::nullopt;
    // The personal centre's guide, shown on its first visit, tapped away before the login
    // rather than at the recharge.
    const std::string guide = "tap-at 187 500\nwait 1\n";
    std::string beforeCast = steps.substr(started + firstStart.size(), at - started - firstStart.size());
    if (const size_t tapped = beforeCast.find(guide); tapped != std::string::npos)
        beforeCast.erase(tapped, guide.size());
    return steps.substr(0, started + firstStart.size()) + "tap 我的\nwait 2\n" + guide + kLoginByHandSteps +
           "wait 2\ntap 书架\nwait 1\nexpect 书架\n" + beforeCast;
}

// From the reader after a cast back to the shelf (the first tap closes the tap menu a
// sheet left open, the second opens it again).
constexpr const char* kLeaveTheBook = "tap-at 187 330\nwait 1\ntap-at 187 330\nwait 1\ntap-name Read_Back\nexpect 书架\n";

// From the shelf, the tour's book opened again (the offer of the reading progress kept on
// the server declined) and the sheet of `tourCast` opened.
std::string castSheetFromTheShelf(const TourCast& tourCast)
{
    return std::string("tap 唐诗三百首\ntap 取消\nwait 1\ntap-at 187 330\nwait 1\ntap-name Read_More\nwait 1\n") +
           (tourCast.lowerRow ? "drag 187 640 187 480\nwait 1\n" : "") + "tap-name " + tourCast.row + "\nwait 1\n";
}

// `steps` with the reader logged in by hand to the demo account after the first start,
// up to the cast of `path`, which is told not known; then the reader back to the shelf,
// logged in to the second demo account and back to his own, the book opened again and
// the cast tapped again while the first may still arrive, and the tour waiting on until
// it can no longer arrive; nothing after. Whether the tour casts it.
bool castThenChangeAccountAndBack(std::string& steps, const std::string& path)
{
    const TourCast* tourCast = tourCastOf(path);
    const auto upToCast = tourCast ? byHandUpToCast(steps, *tourCast) : std::nullopt;
    if (!upToCast) return false;
    // The second tap comes well within the first's late arrival.
    steps = *upToCast + tourCast->cast + "expect 正在处理中\nwait 1\n" + kLeaveTheBook +
            quickLoginByHand(kSecondDemoPhone) + quickLoginByHand(kDemoPhone) + castSheetFromTheShelf(*tourCast) +
            tourCast->cast + "expect 正在处理中\nwait " +
            std::to_string(static_cast<int>(QMChangeJournal::kLateArrivalSeconds) + 10) + "\n";
    return true;
}

// The tour's book, which it reads, buys from and casts on.
constexpr const char* kTourBookId = "100101";

// The client's time-out (real seconds) in a row whose answer the proxy withholds until the
// walk lets it go: longer than a loaded machine takes to walk there.
constexpr int kHeldAnswerTimeOut = 300;

// The walk's own steps, which the harness takes itself: a mark of the step's line by
// name, the proxy's withheld answer let go (once the server made the change) until it
// landed, and the daily casts of a row made through the app's own road.
constexpr std::string_view kHarnessStep = "harness ";
constexpr std::string_view kMarkStep = "harness mark ";
constexpr std::string_view kLetTheAnswerGo = "harness let-the-answer-go";
constexpr std::string_view kDailyCastsStep = "harness daily-casts";

std::string markStep(const char* name)
{
    return std::string(kMarkStep) + name + "\n";
}

// `steps` with the reader logged in by hand to the demo account after the first start,
// up to the cast of `path`, whose answer the proxy withholds; then the reader back to the
// shelf and logged in to the second demo account, the answer let go while that reader
// holds the app, a login back to the first and the same cast tapped again, its success
// waited for; nothing after. The marks: "other-login", "login-back", "tap-again". Whether
// the tour casts it.
bool castThenAnswerElsewhere(std::string& steps, const std::string& path)
{
    const TourCast* tourCast = tourCastOf(path);
    const auto upToCast = tourCast ? byHandUpToCast(steps, *tourCast) : std::nullopt;
    if (!upToCast) return false;
    steps = *upToCast + tourCast->cast + "wait 1\n" + kLeaveTheBook + markStep("other-login") +
            quickLoginByHand(kSecondDemoPhone) + std::string(kLetTheAnswerGo) + "\nwait 2\n" + markStep("login-back") +
            quickLoginByHand(kDemoPhone) + castSheetFromTheShelf(*tourCast) + markStep("tap-again") + tourCast->cast +
            tourCast->told;
    return true;
}

// `steps` with the daily casts of `path` made first, the harness's step at the head of the
// section that casts it, and the tour's cast told not known in place of its success.
// Whether the tour casts it.
bool castDailyFirst(std::string& steps, const std::string& path)
{
    const TourCast* tourCast = tourCastOf(path);
    if (!tourCast) return false;
    const std::string once = std::string(tourCast->cast) + tourCast->told;
    const size_t at = steps.find(once);
    const size_t section = at == std::string::npos ? at : steps.rfind("\n\n", at);
    if (section == std::string::npos) return false;
    steps.replace(at, once.size(), std::string(tourCast->cast) + "expect 正在处理中\nwait 2\n");
    size_t first = section + 2;
    while (steps.compare(first, 1, "#") == 0) first = steps.find('\n', first) + 1;
    steps.insert(first, std::string(kDailyCastsStep) + "\n");
    return true;
}

// The monthly ticket or the reward `tourCast` of the tour's book made through the app's
// own road, as its sheet makes it; `ended` hears whether it was made.
void castThroughTheApp(const TourCast& tourCast, std::function<void(bool made)> ended)
{
    auto book = std::make_shared<QMBook>();
    book->book_id = kTourBookId;
    auto end = std::make_shared<std::function<void(bool)>>(std::move(ended));
    const auto failed = [end](const QMRequestFailure&) { (*end)(false); };
    if (tourCast.path == std::string_view(QMServerPaths::kReward))
        TJConsumeManager::tjConsumeAwardBook(book, tourCast.amount, [end](std::int64_t) { (*end)(true); }, failed);
    else
        TJConsumeManager::tjConsumeTicketBook(book, tourCast.amount, [end] { (*end)(true); }, failed);
}

// The daily casts of `lost`'s monthly ticket or reward by `reader` (the server's), made
// through the app's own road a day apart on the tour's clock, each as the reader's tap,
// after a grant of what they spend. What went wrong, or nothing.
std::string castDaily(server::DemoService& service, const std::optional<server::DemoReader>& reader,
                      const LostAnswer& lost, render::UIDriver& driver, RequestLog& log)
{
    const TourCast* tourCast = tourCastOf(lost.path);
    const auto manual = std::dynamic_pointer_cast<ns::ManualClock>(ns::clock());
    if (!tourCast || !reader || !manual) return "no cast of " + lost.path + " by a known reader on the manual clock";
    std::int64_t server::DemoWallet::*spent =
        lost.path == QMServerPaths::kReward ? &server::DemoWallet::balance : &server::DemoWallet::monthTickets;
    (void)server::changeWallet(service, reader->readerId, [&](server::DemoWallet& wallet) {
        wallet.*spent += lost.dailyCasts * tourCast->amount;
        return server::Envelope::success(nlohmann::json::object());
    });
    constexpr double kDay = 24 * 60 * 60;
    for (int day = 1; day <= lost.dailyCasts; ++day) {
        log.input("the daily cast " + std::to_string(day));
        auto made = std::make_shared<std::optional<bool>>();
        castThroughTheApp(*tourCast, [made](bool ok) { *made = ok; });
        if (!driver.waitUntil([made] { return made->has_value(); }, 60) || !**made)
            return "the daily cast " + std::to_string(day) + " was not made";
        manual->advance(kDay);
    }
    return {};
}

// A journal entry as a row names it: its path, form, state and whether it was told.
std::string entryText(const QMChangeJournal::Entry& entry)
{
    return entry.path + " " + entry.form.dump() + " state " + std::to_string(static_cast<int>(entry.state)) +
           (entry.told ? " told" : "");
}

// The words the reader is told when the change of `path` is made: the tour's cast's, else
// the list's; empty for none.
std::string successText(const std::string& path)
{
    if (auto cast = castSuccess(path); !cast.empty()) return cast;
    const auto* change = QMServerPaths::stateChange(path);
    return change && change->doneText ? change->doneText : std::string();
}

// `steps` with the cast of `path` confirmed and its screen left at once: the sheet, the
// menu and the reader closed before the change goes; the tour waits on the shelf for
// its end and ends there. Whether the tour casts it.
bool castThenCloseScreen(std::string& steps, const std::string& path)
{
    for (const auto& tourCast : kTourCasts) {
        if (path != tourCast.path) continue;
        const size_t at = steps.find(std::string(tourCast.cast) + tourCast.told);
        if (at == std::string::npos) return false;
        steps = steps.substr(0, at) + tourCast.cast +
                "wait 1\ntap-at 187 330\nwait 1\ntap-at 187 330\nwait 1\ntap-name Read_Back\nwait 2\nexpect 书架\nwait 30\n";
        return true;
    }
    return false;
}

// The server's zone (DemoLibrary::setZoneHours) and the app's (TZ) for a walk, as they
// were after it.
class TourZones {
public:
    TourZones(int serverHours, const std::string& phoneZone)
        : m_changed(serverHours != 0 || !phoneZone.empty())
    {
        if (!m_changed) return;
        if (const char* was = std::getenv("TZ")) m_phoneZone = was;
        server::DemoLibrary::setZoneHours(serverHours);
        if (!phoneZone.empty()) ::setenv("TZ", phoneZone.c_str(), 1);
        ::tzset();
    }
    ~TourZones()
    {
        if (!m_changed) return;
        server::DemoLibrary::setZoneHours(0);
        if (m_phoneZone)
            ::setenv("TZ", m_phoneZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TourZones(const TourZones&) = delete;
    TourZones& operator=(const TourZones&) = delete;

private:
    bool m_changed;
    std::optional<std::string> m_phoneZone;
};

// The road back a row takes: none where the app heard an answer of the change's own form
// (another path's in its place) or never walks on after the loss (a kill).
const RoadBack* roadBackOf(const LostAnswer& lost)
{
    using Loss = DroppingProxy::Loss;
    const auto rows = lost.castsAgain() ? RoadBack::Rows::ClockAhead
                      : lost.tapAgain     ? RoadBack::Rows::TapAgain
                                          : RoadBack::Rows::Lost;
    if (rows == RoadBack::Rows::Lost &&
        (lost.killed || lost.sound || lost.loss == Loss::Foreign || lost.loss == Loss::ForeignUnsent))
        return nullptr;
    for (const auto& road : kRoadsBack)
        if (lost.path == road.path && road.rows == rows) return &road;
    return nullptr;
}

// `steps` with `road` as a section after the one holding its step; the road's first and
// last line numbers in them.
std::pair<int, int> insertRoadBack(std::string& steps, const RoadBack& road)
{
    const size_t step = steps.find("\n" + std::string(road.afterStep) + "\n");
    if (step == std::string::npos) return {0, -1};
    size_t end = steps.find("\n\n", step + 1);
    if (end == std::string::npos) end = steps.size() - 1;
    const std::string before = steps.substr(0, end + 1);
    const int first = static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 2;
    const std::string_view section(road.steps);
    steps = before + "\n" + road.steps + steps.substr(end + 1);
    return {first, first + static_cast<int>(std::count(section.begin(), section.end(), '\n')) - 1};
}

// Whether one of the answers (enciphered envelopes, as the server sends them) is a
// success that reports the reader's balance.
bool reportsBalance(const std::vector<std::string>& bodies)
{
    for (const auto& body : bodies) {
        const QMEnvelope envelope = QMEnvelope::fromBody(body);
        std::set<int64_t> balances;
        if (envelope.code == kResultCodeSuccess) reportedBalances(envelope.data, balances);
        if (!balances.empty()) return true;
    }
    return false;
}

} // namespace

TourOutcome DamagedTourTest::runScript(const ScriptWalk& script) { return walk(std::nullopt, nullptr, nullptr, &script); }

TourOutcome DamagedTourTest::walk(const std::optional<Damage>& damage, const SoundRewrite* rewrite,
                                  const LostAnswer* lost, const ScriptWalk* script)
{
    TourOutcome outcome;
    std::string error;
    const auto shared = test::installedDemoLibrary(error);
    if (!shared) {
        outcome.failedStep = "no demo library: " + error;
        return outcome;
    }
    auto readers = server::ReaderStore::open(ns::Sandbox::dataRoot() / "server", error);
    if (!readers) {
        outcome.failedStep = error;
        return outcome;
    }
    if (rewrite && rewrite->tokenForm) readers->setTokenForm(*rewrite->tokenForm);
    if (rewrite) readers->setRotatesTokens(rewrite->rotateTokens);
    if (rewrite && rewrite->rotationForm) readers->setRotationForm(*rewrite->rotationForm);
    const std::set<std::string> serverIds = libraryIds(*shared);
    // The server's clock, ahead of the app's where the row says (nothing: the app's).
    server::DemoService::Clock serverClock;
    if (lost && lost->clockAhead > 0)
        serverClock = [ahead = lost->clockAhead] { return static_cast<int64_t>(ns::now() + ahead); };
    server::DemoServer demo(shared, std::move(readers), kAESPassPhrase(), serverClock);
    demo.setLargeIds(rewrite && rewrite->largeIds);
    // The zone the server writes its times in, and the app's, where the row says; the
    // Date of its answers apart from the clock that stamps its records.
    const TourZones zones(lost ? lost->recordsZoneHours : 0, lost ? lost->phoneZone : std::string());
    if (lost) demo.setDateAhead(lost->dateAhead);
    RequestLog log(damage, rewrite, *shared);
    std::mutex moverMutex;
    std::vector<std::string> moverFailures;
    // Every balance the server's wallet held as it answered, also while the app ran in
    // processes of its own (a kill row): the balances an app may hold before a sound
    // answer tells it the latest.
    std::mutex heldMutex;
    std::set<int64_t> heldBalances;
    // Whether a twin row's held answer was given (only the first is held).
    std::atomic<bool> slowAnswered{false};
    // The lost path's changes the server made.
    std::atomic<size_t> lostPathMade{0};
    // The proxy a rewrite's losses are set on, once it is in front of the server.
    std::atomic<DroppingProxy*> lossProxy{nullptr};
    demo.setAnswerHook([&log, &demo, lost, rewrite, &lossProxy, &slowAnswered, &lostPathMade, &moverMutex, &moverFailures,
                        &heldMutex, &heldBalances](std::string_view path, const server::DemoService::Fields& fields,
                                                   server::Envelope& answer) {
        if (lost && path == lost->path && answer.code == kResultCodeSuccess) ++lostPathMade;
        if (rewrite && path == rewrite->losesAfter && answer.code == kResultCodeSuccess && !log.repeated())
            if (DroppingProxy* proxy = lossProxy.load())
                for (const auto& read : rewrite->lostAnswers)
                    proxy->loseAnswers(read, DroppingProxy::Loss::Closed, rewrite->lostTimes);
        if (lost && lost->moved && path == lost->path)
            if (auto failure = moveAsTheChangeIsMade(demo.service(), lost->mover, fields, answer,
                                                     [&log] { log.input("the app's own reward"); });
                !failure.empty()) {
                const std::lock_guard lock(moverMutex);
                moverFailures.push_back(std::move(failure));
            }
        if (const auto reader = demo.service().readers().findReader([](const server::DemoReader&) { return true; })) {
            const int64_t balance = server::readerWallet(demo.service(), reader->readerId).balance;
            const std::lock_guard lock(heldMutex);
            heldBalances.insert(balance);
        }
        if (lost && !lost->readBackFlag.is_null())
            if (const auto* change = QMServerPaths::stateChange(lost->path); change && change->readBack &&
                                                                             path == change->readBack)
                rewriteFlag(answer.data, readBackFlagOf(lost->path).value_or(""), lost->readBackFlag);
        log.answer(path, fields, answer);
        // The losses a rewrite set end with its rewriting, once the app looped on them.
        if (rewrite && log.repeated())
            if (DroppingProxy* proxy = lossProxy.load()) proxy->forgetLosses();
        const auto holds = [&fields](const std::string& field) {
            const auto is = field.find('=');
            const auto found = fields.find(field.substr(0, is));
            return found != fields.end() && is != std::string::npos && found->second == field.substr(is + 1);
        };
        if (lost && path == lost->slowPath && holds(lost->slowField)) {
            if (!lost->twinCasts && !lost->accountChange && !lost->screenClosed)
                std::this_thread::sleep_for(std::chrono::duration<double>(lost->slowSeconds));
            else if (log.lastInput() == castTap(lost->path) && !slowAnswered.exchange(true))
                FakeBookServer::holdUntilTheClockReaches(ns::now() + lost->slowSeconds);
        }
    });
    if (!demo.start(0, error)) {
        outcome.failedStep = error;
        return outcome;
    }
    // The gateway's answers a row's proxy gave in the server's place.
    std::atomic<size_t> gatewayAnswers{0};
    // A lost answer: the proxy in front of the server loses it after the server acted.
    // A late one is given up by the client at its time-out, which runs on real time and
    // bounds every other request of the run as well: it stays the app's own, so that a
    // machine slowed by other work never gives up an answer the tour waits for. Only the
    // signal client's longer one is brought down to it, so that a late row ends sooner.
    std::optional<DroppingProxy> proxy;
    if (rewrite && !rewrite->losesAfter.empty()) {
        proxy.emplace(demo.port());
        lossProxy = &*proxy;
    }
    if (lost) {
        proxy.emplace(demo.port());
        // A row whose server's clock runs ahead loses the change's second send.
        if (lost->castsAgain()) proxy->spareAnswers(lost->path, 1);
        // Two casts at once: the second's send, which arrives first, is made.
        if (lost->twinCasts) proxy->spareAnswers(lost->path, 1);
        // The daily casts before the tour's are answered.
        proxy->spareAnswers(lost->path, lost->dailyCasts);
        if (!lost->sound) proxy->loseAnswers(lost->path, lost->loss);
        proxy->setUnavailableStretch(lost->maintenanceSeconds, [] { return ns::now(); });
        const auto* change = QMServerPaths::stateChange(lost->path);
        // A gateway's 502 with a Date of its own in place of the answers to the support
        // records read between the two casts (the first cast's read before its send
        // passes; then the reward's and the second cast's): the last answer the app hears
        // before the second send is none of the server's.
        if (lost->gatewayDateAhead != 0 && change && change->readBack) {
            proxy->spareAnswers(change->readBack, 1);
            proxy->loseAnswers(change->readBack, DroppingProxy::Loss::BadGateway, 2);
            proxy->setGatewayDate([ahead = lost->gatewayDateAhead, &gatewayAnswers] {
                ++gatewayAnswers;
                return server::httpDate(static_cast<int64_t>(ns::now()) + ahead);
            });
        }
        // Another path's success in place of the answer: the reader's record (a
        // registration has no login to ask it with: the version's answer), or the code
        // alone without what the change's answer carries.
        proxy->setForeignPath(lost->path == QMServerPaths::kAutoRegister ? QMServerPaths::kVersion
                                                                         : QMServerPaths::kMyInfo);
        proxy->setBareBody(QMEncipherText(
            nlohmann::json{{"code", std::string(kResultCodeSuccess)}, {"tip", ""}, {"data", nlohmann::json::object()}}.dump(),
            kAESPassPhrase()));
        if (lost->readBackLoss && change && change->readBack)
            proxy->loseNextAnswerAfter(lost->path, change->readBack, *lost->readBackLoss);
        const std::string timeOut = std::to_string(static_cast<int>(QMConfig::kDefaultRequestTimeoutSeconds));
        // A withheld answer waits in real time while the tour's clock moves on: the
        // client's time-out must not end it before it is let go.
        const std::string withheld = lost->loss == DroppingProxy::Loss::Withheld
                                         ? "request_timeout_seconds = " + std::to_string(kHeldAnswerTimeOut) + "\n"
                                         : "";
        (void)ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                      "signal_request_timeout_seconds = " + timeOut + "\n" + withheld);
    }
    pointTheAppAt(proxy ? proxy->baseURL() : demo.baseURL());

    // The demo server's reader, once registered: a lost row's the one the app holds (a
    // reader logged in by hand to a demo account among others), else the first.
    const auto serverReader = [&] {
        const std::string holder = lost ? QMSafeString(QMUserBase::shareInstance()->account) : std::string();
        const auto& readers = demo.service().readers();
        const auto held = readers.findReader([&](const server::DemoReader& r) { return r.account == holder; });
        if (!holder.empty() && held) return held;
        return readers.findReader([](const server::DemoReader&) { return true; });
    };
    const auto serverBalance = [&] {
        auto reader = serverReader();
        return reader ? server::readerWallet(demo.service(), reader->readerId) : server::DemoWallet();
    };
    // None before the registration; Known while the server takes the account and token,
    // or the token held beside one on trial (the app goes back to it at the server's first
    // refusal of the new one).
    const auto readerState = [&](const QMUserBase& record) {
        const std::string account = record.account.value_or(""), token = record.login_token.value_or("");
        if (account.empty() && token.empty()) return ReaderState::None;
        for (const std::string& tried : {token, record.held_login_token.value_or("")})
            if (!tried.empty() && demo.service().readers().authenticate(account, tried)) return ReaderState::Known;
        return ReaderState::Unknown;
    };
    std::string steps = script                              ? script->steps
                        : rewrite && !rewrite->steps.empty() ? rewrite->steps
                                                              : std::string(kDamagedTourSteps) + "\n" +
                                                                    (rewrite ? rewrite->moreSteps : "");
    if (rewrite && rewrite->beforeLaunch)
        if (auto failure = rewrite->beforeLaunch(demo.service()); !failure.empty()) {
            log.rewriteFailed("before the launch: " + failure);
        }
    std::pair<int, int> roadBackLines{0, -1};
    if (const RoadBack* road = lost ? roadBackOf(*lost) : nullptr) {
        roadBackLines = insertRoadBack(steps, *road);
        outcome.roadBackTaps = road->taps;
        if (roadBackLines.first == 0) outcome.roadBackFailure = std::string("the tour has no step ") + road->afterStep;
    }
    const bool startsAgain = lost && lost->twinCasts && lost->nextStart != LostAnswer::NextStart::None;
    if (lost && lost->twinCasts && !castTwiceAtOnce(steps, lost->path, startsAgain))
        outcome.roadBackFailure = "the tour does not cast " + lost->path;
    if (lost && lost->accountChange && !castThenChangeAccount(steps, lost->path))
        outcome.roadBackFailure = "the tour does not cast " + lost->path;
    if (lost && lost->screenClosed && !castThenCloseScreen(steps, lost->path))
        outcome.roadBackFailure = "the tour does not cast " + lost->path;
    if (lost && lost->accountChangeBack && !castThenChangeAccountAndBack(steps, lost->path))
        outcome.roadBackFailure = "the tour does not cast " + lost->path;
    if (lost && lost->answeredElsewhere && !castThenAnswerElsewhere(steps, lost->path))
        outcome.roadBackFailure = "the tour does not cast " + lost->path;
    if (lost && lost->dailyCasts > 0 && !castDailyFirst(steps, lost->path))
        outcome.roadBackFailure = "the tour does not cast " + lost->path;
    if (lost && lost->killed) {
        // The tour runs in a process of its own until its kill, and the app starts again
        // in another, as a new process on the data the killed one left, with no tap. This
        // one reads what they left.
        const auto* change = QMServerPaths::stateChange(lost->path);
        outcome.failedStep = runUntilKilled(*proxy, lost->readBackLoss && change && change->readBack ? change->readBack
                                                                                                      : lost->path);
        outcome.storedDataDamage = storedDataDamage();
        outcome.everLoggedIn = serverReader().has_value();
        log.startAgain("the start after the kill");
        // A change held on its way across the kill lands after the start: its clock runs
        // on, so that its read waits until the change can no longer arrive.
        startAgain(proxy->baseURL(), lost->loss == DroppingProxy::Loss::HeldOver ? kClockRunsOn : kClockAnew, {},
                   outcome);
    }
    std::set<std::string> everStored;
    {
        // After a kill the app ran in processes of its own: only what it left is read.
        std::optional<LaunchedApp> app;
        std::shared_ptr<ToastNoting> noting;
        if (!lost || !lost->killed) {
            app.emplace();
            noting = std::make_shared<ToastNoting>();
            const auto launchedServices = QMAppServices::install(noting);
            // A damaged answer may leave a screen without what the step looks for; the
            // checks below judge what the run did.
            // A twin row's success, the texts a rewrite row watches, and what a row told of
            // its change is told, on the screen, each counted every time it comes anew.
            std::vector<std::string> watched = rewrite ? rewrite->watched : std::vector<std::string>();
            const bool tellsWatched =
                lost && (lost->answeredElsewhere || lost->maintenanceSeconds > 0 || lost->dailyCasts > 0);
            const std::string success =
                lost && (lost->twinCasts || lost->accountChange || lost->accountChangeBack || lost->screenClosed ||
                         tellsWatched)
                    ? successText(lost->path)
                    : std::string();
            if (!success.empty()) watched.push_back(success);
            // A row that judges what the reader was told of the change also watches its
            // other words: not known yet, and not made.
            if (tellsWatched)
                for (const std::string_view text :
                     {QMStateChange::kUnknownOutcomeText, QMRequestFailure::kNetworkFailureText})
                    watched.emplace_back(text);
            std::set<std::string> showing;
            int stepUnderWay = 0;
            const auto lookForSuccess = [&] {
                for (const auto& text : watched) {
                    if (app->driver.findAllByText(text).empty()) {
                        showing.erase(text);
                    } else if (showing.insert(text).second) {
                        ++outcome.shown[text];
                        if (text == success) ++outcome.successesShown;
                        outcome.cameOnScreen.push_back(toldNow(text, stepUnderWay));
                    }
                }
            };
            // The harness's own steps (kHarnessStep).
            const auto harnessStep = [&](const std::string& step, int number) {
                render::ScriptRunner::Result result;
                result.line = number;
                result.step = step;
                const auto failed = [&](const std::string& why) {
                    result.succeeded = false;
                    result.message = "tour:" + std::to_string(number) + ": " + step + ": " + why;
                    return result;
                };
                if (!lost) return failed("a step of the lost-answer rows");
                if (step.starts_with(kMarkStep)) {
                    outcome.marks[step.substr(kMarkStep.size())] = number;
                    return result;
                }
                if (step == kLetTheAnswerGo) {
                    if (!proxy || !app->driver.waitUntil([&] { return proxy->answersWithheld() > 0; }, 10))
                        return failed("no answer of the change was withheld");
                    // The answer lands now, the clock standing still: what the app makes
                    // of it is judged by what it told, and to whom.
                    proxy->releaseWithheld();
                    if (!render::UIDriver::settle()) return failed("the answer let go never landed");
                    return result;
                }
                if (step == kDailyCastsStep) {
                    const auto why = castDaily(demo.service(), serverReader(), *lost, app->driver, log);
                    for (const auto& entry : QMChangeJournal::all())
                        outcome.keptAfterDailyCasts.push_back(entryText(entry));
                    return why.empty() ? result : failed(why);
                }
                return failed("no step of the harness");
            };
            outcome.failedStep = walkSections(steps, [&](const std::string& step, int number) {
                log.step(step);
                stepUnderWay = noting->step = number;
                const size_t answeredBefore = script ? log.answered().size() : 0;
                auto result = script && script->perform ? script->perform(step, number, app->driver, app->runner)
                                                        : render::ScriptRunner::Result{};
                if (step.starts_with(kHarnessStep)) {
                    result = harnessStep(step, number);
                } else if (!watched.empty() && step.starts_with("wait ")) {
                    // A watching row's wait passes in half seconds, its texts looked for
                    // after each: a toast shows for three.
                    const double seconds = std::strtod(step.c_str() + 5, nullptr);
                    for (double waited = 0; waited < seconds; waited += 0.5) {
                        app->driver.wait(std::min(0.5, seconds - waited));
                        lookForSuccess();
                    }
                    result.succeeded = true;
                    result.step = step;
                } else if (!script || !script->perform || result.step.empty()) {
                    result = app->runner.run(step, "tour:" + std::to_string(number));
                }
                if (script && script->stepDone) {
                    const auto answered = log.answered();
                    script->stepDone(number,
                                     {answered.begin() + static_cast<std::ptrdiff_t>(answeredBefore), answered.end()},
                                     *app->window);
                }
                if (!result.succeeded && number >= roadBackLines.first && number <= roadBackLines.second &&
                    outcome.roadBackFailure.empty())
                    outcome.roadBackFailure = "step " + std::to_string(number) + " " + step + ": " + result.message;
                lookForSuccess();
                for (const auto& chapter : storedChapters(false)) everStored.insert(chapter);
                outcome.balancesSeen.insert(serverBalance().balance);
                if (readerState(*QMUserBase::shareInstance()) == ReaderState::Known) outcome.everLoggedIn = true;
                return result;
            });
            stepUnderWay = noting->step = 0;
            app->driver.wait(1.5);
            // A change that may have arrived late, or whose read-back was lost too, is read
            // again once a late change would have arrived: the run waits for that read.
            if (lost && !startsAgain &&
                (lost->loss == DroppingProxy::Loss::Held || lost->loss == DroppingProxy::Loss::Unsent ||
                 lost->loss == DroppingProxy::Loss::GatewayLate || lost->loss == DroppingProxy::Loss::Unavailable ||
                 lost->readBackLoss)) {
                if (watched.empty()) {
                    app->driver.wait(QMChangeJournal::kLateArrivalSeconds + 5);
                } else {
                    for (double waited = 0; waited < QMChangeJournal::kLateArrivalSeconds + 5; waited += 0.5) {
                        app->driver.wait(0.5);
                        lookForSuccess();
                    }
                }
            }
            // A row that starts again ends its walk once the first cast is told not known,
            // before its read again: the note is left for the next start.
            if (startsAgain) {
                const std::string unknown(QMStateChange::kUnknownOutcomeText);
                const auto toldUnknown = [&] {
                    return std::find(noting->toasts.begin(), noting->toasts.end(), unknown) != noting->toasts.end();
                };
                for (double waited = 0; waited < QMChangeJournal::kLateArrivalSeconds && !toldUnknown(); waited += 0.5) {
                    app->driver.wait(0.5);
                    lookForSuccess();
                }
                if (!toldUnknown() && outcome.failedStep.empty())
                    outcome.failedStep = "the first cast was never told \"" + unknown + "\"";
            }
            outcome.pendingAtEnd = changesOwedToTheHolder();
            for (const auto& entry : QMChangeJournal::all()) outcome.journalAtEnd.push_back(entryText(entry));
            ui::AlertController::dismissAll();
            outcome.toasts = noting->toasts;
            outcome.toldToasts = noting->told;
            QMAppServices::install(launchedServices);
        }
        if (startsAgain) {
            // The app closed, and started again in a process of its own on the data it
            // left, with no tap, once its start's read-back is done.
            app->delegate.reset();
            app->driver.wait(1);
            app.reset();
            if (lost->nextStart == LostAnswer::NextStart::CastsDamaged) damageKeptCasts();
            log.startAgain("the next start");
            const char* clock = lost->nextStart == LostAnswer::NextStart::DayLater    ? kClockDayLater
                                : lost->nextStart == LostAnswer::NextStart::ClockBack ? kClockDayBack
                                                                                      : kClockRunsOn;
            startAgain(proxy->baseURL(), clock, castSuccess(lost->path), outcome);
        }

        const auto now = storedChapters(false);
        log.fill(outcome);
        for (const auto& chapter : everStored)
            if (!now.count(chapter) && !outcome.droppedBySound.count(chapter.substr(chapter.find(':') + 1)))
                outcome.lostChapters.insert(chapter);
        outcome.stored = storedRows();
        outcome.readable = storedChapters(true);
        const auto wallet = serverBalance();
        outcome.bought = wallet.chapters;
        for (const auto& book : shared->books())
            for (const auto& division : book.divisions)
                for (const auto& chapter : division.chapters)
                    if (outcome.bought.count(chapter.chapterId)) outcome.prices[chapter.chapterId] = chapter.unitQmb;
        outcome.balance = wallet.balance;
        outcome.monthTickets = wallet.monthTickets;
        outcome.recommendTickets = wallet.recommendTickets;
        if (auto reader = serverReader())
            for (const auto& recharge : server::readerRecharges(demo.service(), reader->readerId))
                outcome.credited += recharge.qmb;
        outcome.badIds = badIds(serverIds);
        {
            const std::lock_guard lock(moverMutex);
            outcome.moverFailures = moverFailures;
        }
        {
            const std::lock_guard lock(heldMutex);
            outcome.balancesSeen.insert(heldBalances.begin(), heldBalances.end());
        }
        outcome.storedBalance = QMUserBase::shareInstance()->rest_qmb.value_or("");
        outcome.storedMonthTickets = QMUserBase::shareInstance()->rest_yp.value_or("");
        outcome.storedRecommendTickets = QMUserBase::shareInstance()->rest_recommend.value_or("");
        outcome.reader = readerState(*QMUserBase::shareInstance());
        auto stored = std::static_pointer_cast<QMUserBase>(QMUserBaseDAL::getUserInfomationFromDB());
        outcome.storedReader = stored ? readerState(*stored) : ReaderState::None;
        outcome.gatewayAnswers = gatewayAnswers;
        outcome.lostPathMade = lostPathMade;
        if (proxy) {
            if (lost) outcome.lostPathRequests = proxy->requestCount(lost->path);
            outcome.answerLost = proxy->lossTaken();
            outcome.balanceAnsweredAfterLoss = reportsBalance(proxy->answersSinceLastLoss());
        }
        // After a kill the queue the app left is on the data root, not in this process.
        if (lost && lost->killed) kits::PaymentQueue::resetDefaultQueue();
        outcome.unfinishedPurchases = kits::PaymentQueue::defaultQueue()->transactions().size();
        if (auto reader = serverReader())
            for (const auto& shelf : reader->shelves)
                for (auto& books = outcome.serverShelves[shelf.shelfName]; const auto& book : shelf.books)
                    books.insert(book.bookId);
        for (const auto& shelf :
             QMBookShelfDAL::getAllShelfFromTable(QMUserBase::shareInstance()->reader_id.value_or(""))) {
            auto& books = outcome.storedShelves[shelf->shelf_name.value_or("")];
            for (const auto& book : QMBookDAL::getBookInShelf(shelf->shelf_id.value_or("")))
                books.insert(book->book_id.value_or(""));
        }

        if (app) {
            app->delegate.reset();
            app->driver.wait(2);
        }
    }
    demo.stop();
    removeDemoStandIns();
    outcome.paths.clear();
    log.fill(outcome);
    TJDownloadManager::resetShareInstance();
    (void)QMConfig::load();
    QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    QMDataBase::resetShareInstance();
    return outcome;
}

void DamagedTourTest::takeKilledTourPart(const std::string& part, const std::string& dataRoot,
                                         const std::string& serverURL)
{
    // The fixture's own data root stays empty: it goes now, as a kill leaves no end to
    // remove it.
    std::error_code ignored;
    std::filesystem::remove_all(ns::Sandbox::dataRoot(), ignored);
    ns::Sandbox::setDataRoot(dataRoot);
    ns::UserDefaults::resetStandard();
    TJUserDefaults::resetShareInstance();
    pointTheAppAt(serverURL);
    // Running on, the clock after a restart stands past every moment the killed run
    // lived, as a wall clock does: this process's manual clock starts where the last
    // noted send left it, not at the moment every test starts at (a clock set back,
    // which reads every noted change at once).
    // A next start a day later, or with the clock set back a day, stands that far from
    // the last noted send.
    const char* setting = std::getenv("FOLVANE_KILLED_TOUR_CLOCK");
    const std::string_view clockSetting = setting ? setting : kClockAnew;
    if (const auto manual = std::dynamic_pointer_cast<ns::ManualClock>(ns::clock()); manual && clockSetting != kClockAnew) {
        std::optional<double> lastSend;
        for (const auto& change : QMChangeJournal::all())
            lastSend = std::max(lastSend.value_or(change.sentAt), change.sentAt);
        constexpr double kDayAndHour = 25 * 60 * 60;
        if (lastSend && clockSetting == kClockRunsOn && *lastSend > manual->now()) manual->set(*lastSend);
        if (lastSend && clockSetting == kClockDayLater) manual->set(*lastSend + kDayAndHour);
        if (lastSend && clockSetting == kClockDayBack) manual->set(*lastSend - kDayAndHour);
    }
    LaunchedApp app;
    if (part == "walk") {
        const std::string failed = walkSections(kDamagedTourSteps, [&](const std::string& step, int number) {
            return app.runner.run(step, "tour:" + std::to_string(number));
        });
        // Not killed: the row that started this process tells so.
        ADD_FAILURE() << "the tour ended without its kill"
                      << (failed.empty() ? "" : "; its first failed step: " + failed);
        return;
    }
    const auto noting = std::make_shared<ToastNoting>();
    const auto launchedServices = QMAppServices::install(noting);
    // The start reads back what the killed run left pending (the shelves' once the shelf
    // tab read their list): the start is done once no change is pending.
    app.driver.wait(1.5);
    app.driver.waitUntil([] { return changesOwedToTheHolder().empty(); }, QMChangeJournal::kLateArrivalSeconds + 5);
    app.driver.wait(1.5);
    json pending = json::array();
    for (const auto& change : changesOwedToTheHolder()) pending.push_back(change);
    const json held = {
        {"reader", QMUserBase::shareInstance()->archiveObject()}, {"pending", pending}, {"toasts", noting->toasts}};
    EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / kStartAfterKillFile, held.dump()));
    ui::AlertController::dismissAll();
    QMAppServices::install(launchedServices);
    app.delegate.reset();
    app.driver.wait(2);
}

std::filesystem::path DamagedTourTest::recordingPath()
{
    return sourceDir() / "tests" / "damaged_tour" / "clean_tour.json";
}

json DamagedTourTest::recordingOf(const TourOutcome& outcome)
{
    json paths = json::array();
    for (const auto& path : outcome.paths)
        paths.push_back({{"path", path.path}, {"keys", path.keys}, {"answers", path.answers}});
    return {{"paths", paths}, {"readable", outcome.readable}, {"bought", outcome.bought}, {"balance", outcome.balance}, {"credited", outcome.credited}};
}

void DamagedTourTest::checkAgainstClean(const TourOutcome& outcome, const json& clean, const Damage& damage)
{
    const std::string row = damage.describe();
    EXPECT_TRUE(outcome.repeats.empty()) << row << ": requests repeated by themselves:" << joined(outcome.repeats);
    EXPECT_TRUE(outcome.badIds.empty()) << row << ": stored ids not of their kinds:" << joined(outcome.badIds);
    EXPECT_TRUE(outcome.lostChapters.empty()) << row << ": stored chapters lost:" << joined(outcome.lostChapters);
    const auto beyondClean = [&](const std::set<std::string>& chapters, const char* name) {
        const auto cleanOnes = clean.at(name).get<std::set<std::string>>();
        std::vector<std::string> extra;
        std::set_difference(chapters.begin(), chapters.end(), cleanOnes.begin(), cleanOnes.end(),
                            std::back_inserter(extra));
        return extra;
    };
    const auto readable = beyondClean(outcome.readable, "readable");
    const auto bought = beyondClean(outcome.bought, "bought");
    int64_t paidBeyondClean = 0;
    if (outcome.everyChangeSound) {
        // Answers a sound server may send are its truth, and the reader's own page turns
        // follow them: a chapter of another length puts the next turn elsewhere, with
        // the automatic purchase on into a chapter the clean run never reached. Such a
        // purchase is the reader's; what he bought he can read, and nothing else opened.
        for (const auto& chapter : bought) {
            EXPECT_TRUE(outcome.readable.count("book_chapter:" + chapter))
                << row << ": chapter " << chapter << " bought and not readable";
            paidBeyondClean += outcome.prices.at(chapter);
        }
        for (const auto& chapter : readable)
            EXPECT_TRUE(std::count(bought.begin(), bought.end(), chapter.substr(chapter.find(':') + 1)))
                << row << ": chapter " << chapter << " readable and neither bought nor readable in the clean run";
    } else {
        EXPECT_TRUE(readable.empty()) << row << ": chapters readable that the clean run left locked:" << joined(readable);
        EXPECT_TRUE(bought.empty()) << row << ": chapters bought that the clean run did not buy:" << joined(bought);
    }
    // A token of any form handed out costs the reader nothing: the chapter his purchase
    // paid for opens, whatever token its answer carried, and the tour goes on as the
    // clean run does. NOTE: also where the token is a text of a sound token's kind ("-1",
    // "undefined"), which the answer's kinds judge sound: the server still refuses it.
    if (damage.key == "login_token") {
        EXPECT_EQ(outcome.failedStep, "") << row << ": a damaged token stopped the tour";
        for (const auto& chapter : outcome.bought)
            EXPECT_TRUE(outcome.readable.count("book_chapter:" + chapter))
                << row << ": chapter " << chapter << " bought and not readable";
    }
    EXPECT_GE(outcome.balance - outcome.credited,
              clean.at("balance").get<int64_t>() - clean.value("credited", int64_t{0}) - paidBeyondClean)
        << row << ": the wallet paid more than the clean run";
    int64_t stored = -1;
    const bool isCount = std::from_chars(outcome.storedBalance.data(),
                                         outcome.storedBalance.data() + outcome.storedBalance.size(), stored)
                             .ptr == outcome.storedBalance.data() + outcome.storedBalance.size();
    EXPECT_TRUE(outcome.storedBalance.empty() || (isCount && outcome.balancesSeen.count(stored)))
        << row << ": the app holds the balance " << outcome.storedBalance.substr(0, 40)
        << ", which the server never had";
    // A bound reader was logged in (his registration is not damaged) and logs in only by
    // hand: no damage may leave him logged out.
    if (damage.bound) {
        EXPECT_TRUE(outcome.everLoggedIn) << row << ": the bound reader was never logged in";
        for (const auto& asked : outcome.paths)
            EXPECT_NE(asked.path, QMServerPaths::kAutoLogin) << row << ": a bound reader's login was spent";
    }
    // A damaged registration may leave the app without a reader; a reader it had stays.
    for (const auto& [state, where] : {std::pair{outcome.reader, "in memory"}, {outcome.storedReader, "stored"}}) {
        EXPECT_NE(state, ReaderState::Unknown)
            << row << ": the reader " << where << " has an account and token the server does not know";
        if (outcome.everLoggedIn) {
            EXPECT_EQ(state, ReaderState::Known) << row << ": the reader " << where << " is no longer logged in";
        }
    }
}

} // namespace test

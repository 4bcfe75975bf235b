#pragma once
// A book served by the fake book server: volumes with chapters, each with its update
// time and text. It answers "book/get_division_list",
// "chapter/get_updated_chapter_by_division_id" and "chapter/get_chapter_info" from its
// state, which a test may change between requests (under its lock; the responders
// run on the server's threads). Update times are zero-padded counters, so text order
// is time order. Chapters of a volume are kept in position order.
#include "tests/support/FakeBookServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace test {

struct FakeChapter {
    std::string id;
    std::string divisionId;
    std::int64_t index = 0;
    std::string title;
    std::string uptime;
    std::string access = "1";
    bool valid = true;
    std::string text;
    std::string authorSay;
};

struct FakeVolume {
    std::string id;
    std::int64_t index = 0;
    std::vector<FakeChapter> chapters;
    // The name the volume list gives ("卷" and its index when none); any JSON value.
    nlohmann::json name = nullptr;
};

class FakeCatalogue {
public:
    // `volumes` volumes of `chapters` chapters, indexes 1.. over the whole book; ids
    // as volumeIdOf and chapterIdOf make them.
    FakeCatalogue(std::string bookId, int volumes, int chapters) : m_bookId(std::move(bookId))
    {
        std::int64_t index = 0;
        for (int v = 1; v <= volumes; ++v) {
            FakeVolume volume{volumeIdOf(m_bookId, v), v, {}};
            for (int c = 0; c < chapters; ++c) volume.chapters.push_back(makeChapter(volume.id, ++index));
            m_volumes.push_back(std::move(volume));
        }
    }

    const std::string& bookId() const { return m_bookId; }

    // The id of the book's volume `n`: the book id and three digits ("101" -> "101001").
    static std::string volumeIdOf(const std::string& bookId, std::int64_t n) { return bookId + digits(n, 3); }
    // The id of the chapter at `index`: the book id and ten digits ("101" ->
    // "1010000000001"), above 2^31 - 1 as the server's chapter ids are.
    static std::string chapterIdOf(const std::string& bookId, std::int64_t index) { return bookId + digits(index, 10); }
    // The book a chapter id of chapterIdOf names.
    static std::string bookOfChapter(const std::string& chapterId)
    {
        return chapterId.substr(0, chapterId.size() > 10 ? chapterId.size() - 10 : 0);
    }
    std::string volumeId(std::int64_t n) const { return volumeIdOf(m_bookId, n); }
    std::string chapterId(std::int64_t index) const { return chapterIdOf(m_bookId, index); }

    // Serves the three paths on `server` from this catalogue (which must outlive it).
    void install(test::FakeBookServer& server)
    {
        for (const char* path : {"book/get_division_list", "chapter/get_updated_chapter_by_division_id",
                                 "chapter/get_chapter_info"})
            server.route(path, [this, path](const test::FakeRequest& request) { return answer(path, request); });
    }

    // The sound answer of one of the three paths to `request`.
    test::FakeAnswer answer(std::string_view path, const test::FakeRequest& request)
    {
        std::lock_guard lock(m_mutex);
        if (path == "book/get_division_list") {
            nlohmann::json list = nlohmann::json::array();
            if (request.field("book_id") == m_bookId)
                for (const auto& volume : m_volumes)
                    list.push_back({{"division_id", volume.id},
                                    {"division_index", volume.index},
                                    {"division_name", volume.name.is_null() ? nlohmann::json("卷" + std::to_string(volume.index))
                                                                            : volume.name},
                                    {"description", ""},
                                    {"max_update_time", maxUpdateTime(volume)},
                                    {"max_chapter_index", maxIndex(volume)}});
            return test::FakeAnswer::success({{"division_list", list}});
        }
        if (path == "chapter/get_updated_chapter_by_division_id") {
            const std::string since = request.field("last_update_time");
            for (const auto& volume : m_volumes) {
                if (volume.id != request.field("division_id")) continue;
                // The merge takes the answer as a run of positions: every chapter from
                // the first one changed since then, to the end of the volume.
                std::int64_t from = -1;
                for (const auto& chapter : volume.chapters)
                    if (since.empty() || chapter.uptime > since)
                        from = from < 0 ? chapter.index : std::min(from, chapter.index);
                nlohmann::json list = nlohmann::json::array();
                for (const auto& chapter : volume.chapters)
                    if (from >= 0 && chapter.index >= from) list.push_back(info(chapter, false));
                return test::FakeAnswer::success({{"max_update_time", maxUpdateTime(volume)},
                                                  {"max_chapter_index", maxIndex(volume)},
                                                  {"chapter_list", list}});
            }
            return test::FakeAnswer::failure("340001", "分卷不存在");
        }
        const std::string id = request.field("chapter_id");
        if (m_failing.count(id)) return test::FakeAnswer::failure("340002", "章节获取失败");
        for (const auto& volume : m_volumes)
            for (const auto& chapter : volume.chapters)
                if (chapter.id == id) return test::FakeAnswer::success({{"chapter_info", info(chapter, true)}});
        return test::FakeAnswer::failure("340002", "章节不存在");
    }

    // Changes under the lock.
    template <class F>
    void change(F&& edit)
    {
        std::lock_guard lock(m_mutex);
        edit(m_volumes);
    }
    // A new chapter at the end of volume `v` (0-based), newer than every other.
    FakeChapter addChapter(size_t v)
    {
        std::lock_guard lock(m_mutex);
        std::int64_t index = 0;
        for (const auto& volume : m_volumes)
            for (const auto& chapter : volume.chapters) index = std::max(index, chapter.index);
        FakeChapter chapter = makeChapter(m_volumes.at(v).id, index + 1);
        m_volumes.at(v).chapters.push_back(chapter);
        return chapter;
    }
    // The chapter's text request fails while it is listed.
    void setFailing(std::set<std::string> ids)
    {
        std::lock_guard lock(m_mutex);
        m_failing = std::move(ids);
    }
    std::vector<FakeVolume> volumes() const
    {
        std::lock_guard lock(m_mutex);
        return m_volumes;
    }
    std::string newUptime()
    {
        char text[32];
        std::snprintf(text, sizeof text, "2026-01-01 %08d", ++m_clock);
        return text;
    }

    static nlohmann::json info(const FakeChapter& chapter, bool withText)
    {
        nlohmann::json item = {{"chapter_id", chapter.id},
                               {"book_id", bookOfChapter(chapter.id)},
                               {"division_id", chapter.divisionId},
                               {"chapter_index", chapter.index},
                               {"chapter_title", chapter.title},
                               {"word_count", std::to_string(chapter.text.size())},
                               {"tsukkomi_amount", "0"},
                               {"is_valid", chapter.valid ? "1" : "0"},
                               {"is_paid", "0"},
                               {"auth_access", chapter.access},
                               {"uptime", chapter.uptime},
                               {"unit_qmb", "0"}};
        if (withText) {
            item["txt_content"] = chapter.text;
            item["author_say"] = chapter.authorSay;
        }
        return item;
    }

private:
    FakeChapter makeChapter(const std::string& divisionId, std::int64_t index)
    {
        FakeChapter chapter;
        chapter.id = chapterId(index);
        chapter.divisionId = divisionId;
        chapter.index = index;
        chapter.title = "第" + std::to_string(index) + "章";
        chapter.uptime = newUptime();
        chapter.text = "正文" + std::to_string(index) + "：天下大势，分久必合。";
        return chapter;
    }
    static std::string digits(std::int64_t n, int width)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(n));
        return text;
    }
    static std::string maxUpdateTime(const FakeVolume& volume)
    {
        std::string latest;
        for (const auto& chapter : volume.chapters) latest = std::max(latest, chapter.uptime);
        return latest;
    }
    static std::int64_t maxIndex(const FakeVolume& volume)
    {
        std::int64_t index = 0;
        for (const auto& chapter : volume.chapters) index = std::max(index, chapter.index);
        return index;
    }

    std::string m_bookId;
    mutable std::mutex m_mutex;
    std::vector<FakeVolume> m_volumes;
    std::set<std::string> m_failing;
    int m_clock = 0;
};

} // namespace test

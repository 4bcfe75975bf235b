#pragma once
// The catalogue of the crash test, shared by the test and its helper program: a
// book of 20 volumes stored in an old state, and the new chapter lists that a
// refresh merges over it volume by volume. Per volume the new list retitles every
// chapter, puts a new chapter in place of every 10th one and adds 10 at the end.
#include "core/model/QMEveryChapter.h"

#include <string>

namespace crashmerge {

constexpr const char* kBookId = "crash-book";
constexpr int kVolumes = 20;
constexpr int kOldPerVolume = 250;
constexpr int kNewPerVolume = 260;
// The helper's exit status when it stopped at the chosen point.
constexpr int kStoppedStatus = 42;

inline std::string volumeId(int volume)
{
    return "crash-v" + std::to_string(volume);
}

inline std::int64_t position(int volume, int n)
{
    return volume * 1000 + n;
}

// A chapter with every text present (empty), as a chapter list gives it.
inline std::shared_ptr<QMEveryChapter> blankChapter()
{
    auto c = std::make_shared<QMEveryChapter>();
    for (const QMField& field : QMEveryChapter::modelClass().fields())
        if (field.kind() == QMFieldKind::Text) field.text(*c) = std::string();
    return c;
}

// The old stored chapter n (1-based) of a volume: numbered, half of them cached.
inline std::shared_ptr<QMEveryChapter> oldChapter(int volume, int n)
{
    auto c = blankChapter();
    c->chapter_id = "c-" + std::to_string(volume) + "-" + std::to_string(n);
    c->book_id = kBookId;
    c->division_id = volumeId(volume);
    c->chapter_index = position(volume, n);
    c->chapter_title = "旧章 " + std::to_string(n);
    c->word_count = "1000";
    c->is_paid = "0";
    c->auth_access = "1";
    c->isCached = n % 2 ? "1" : "0";
    c->is_valid = true;
    c->read_index = volume * kOldPerVolume + n;
    return c;
}

// The new list's chapter n (1-based) of a volume, as a chapter list carries it.
inline std::shared_ptr<QMEveryChapter> newChapter(int volume, int n)
{
    const bool replaced = n <= kOldPerVolume && n % 10 == 0;
    auto c = blankChapter();
    c->chapter_id = (replaced ? "d-" : "c-") + std::to_string(volume) + "-" + std::to_string(n);
    c->chapter_index = position(volume, n);
    c->chapter_title = "新章 " + std::to_string(n) + " 'it''s'";
    c->word_count = "1200";
    c->tsukkomi_amount = std::to_string(n);
    c->is_paid = n > 200 ? "1" : "0";
    c->is_valid = true;
    return c;
}

inline QMEveryChapter::List oldVolume(int volume)
{
    QMEveryChapter::List list;
    for (int n = 1; n <= kOldPerVolume; ++n) list.push_back(oldChapter(volume, n));
    return list;
}

inline QMEveryChapter::List newVolume(int volume)
{
    QMEveryChapter::List list;
    for (int n = 1; n <= kNewPerVolume; ++n) list.push_back(newChapter(volume, n));
    return list;
}

} // namespace crashmerge

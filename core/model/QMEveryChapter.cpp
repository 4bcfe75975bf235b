/*
 * Builds catalogue chapters by three routes that share one field list. The dictionary constructor
 * reads a fixed set of texts and the index, then sets the device's own fields itself. The JSON
 * route reads every listed field, the chapter text and validity among them. The archive route
 * restores what was saved before. Which route made a chapter therefore decides whether a field
 * nobody supplied is "0", empty or absent.
 */
#include "core/model/QMEveryChapter.h"

#include "core/model/QMAnswerFields.h"
#include "core/util/QMSafeString.h"

#include <array>
#include <string_view>

namespace {

using json = nlohmann::json;

// The texts initWithDict reads from the server's dictionary.
constexpr std::array<std::string_view, 15> kDictTexts = {"chapter_id", "book_id",     "division_id",    "chapter_title",
                                                         "author_say", "word_count",  "unit_qmb",       "discount",
                                                         "is_paid",    "auth_access", "buy_amount",     "total_qmb",
                                                         "txt_url",    "uptime",      "tsukkomi_amount"};

} // namespace

const QMModelClass& QMEveryChapter::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<QMEveryChapter>(
        "QMEveryChapter", CoreModel::modelClass(), [](QMFieldListBuilder<QMEveryChapter>& f) {
            // chapter_id alone carries the row key mark, while all three ids have key kinds.
            // chapter_content is read from "txt_content", and is_valid needs its own reader
            // because the server's yes or no becomes a bool here.
            f.text("chapter_id", &QMEveryChapter::chapter_id)
                .keyKind({QMValueKind::PlainId})
                .rowKey()
                .text("book_id", &QMEveryChapter::book_id)
                .keyKind({QMValueKind::PlainId})
                .text("division_id", &QMEveryChapter::division_id)
                .keyKind({QMValueKind::PlainId})
                .integer("chapter_index", &QMEveryChapter::chapter_index)
                .kind({QMValueKind::Count})
                .text("chapter_title", &QMEveryChapter::chapter_title)
                .kind({QMValueKind::ShortName})
                .text("author_say", &QMEveryChapter::author_say)
                .kind({QMValueKind::FreeText})
                .text("word_count", &QMEveryChapter::word_count)
                .kind({QMValueKind::Count})
                .text("unit_qmb", &QMEveryChapter::unit_qmb)
                .kind({QMValueKind::Count})
                .text("discount", &QMEveryChapter::discount)
                .kind({QMValueKind::FreeText})
                .text("is_paid", &QMEveryChapter::is_paid)
                .kind({QMValueKind::IntegerFlag})
                .text("auth_access", &QMEveryChapter::auth_access)
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .text("buy_amount", &QMEveryChapter::buy_amount)
                .kind({QMValueKind::Count})
                .text("total_qmb", &QMEveryChapter::total_qmb)
                .kind({QMValueKind::Count})
                .text("txt_url", &QMEveryChapter::txt_url)
                .kind({QMValueKind::Address})
                .text("uptime", &QMEveryChapter::uptime)
                .kind({QMValueKind::FreeText})
                .text("isCached", &QMEveryChapter::isCached)
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .text("isLastest", &QMEveryChapter::isLastest)
                .kind({QMValueKind::Flag, kQMYesNoValues})
                .text("tsukkomi_amount", &QMEveryChapter::tsukkomi_amount)
                .kind({QMValueKind::Count})
                .integer("read_index", &QMEveryChapter::read_index)
                .kind({QMValueKind::Count})
                .text("chapter_content", &QMEveryChapter::chapter_content, "txt_content")
                .kind({QMValueKind::FreeText})
                .boolean("is_valid", &QMEveryChapter::is_valid)
                .readJSON(QMYesNoBoolReader(&QMEveryChapter::is_valid));
        });
    return cls;
}

QMEveryChapter::QMEveryChapter(const json& dict)
{
    const QMModelClass& cls = modelClass();
    // A name without a field in the list is passed over, so only listed fields are ever set.
    for (std::string_view name : kDictTexts)
        if (cls.field(name)) setTextWithDict(name, dict);
    // Zeroed before the read so that a dictionary without the key leaves 0.
    chapter_index = 0;
    setFieldWithDict("chapter_index", dict);
    // Set after the reads and never taken from the dictionary: even one that says isCached "1"
    // gives a chapter that counts as not cached.
    isCached = "0";
    isLastest = "0";
    chapter_content = std::string();
    // A chapter made this way stays out of the reading order until a caller marks it valid.
    is_valid = false;
}

std::shared_ptr<QMEveryChapter> QMEveryChapter::modelWithJSON(const json& dict)
{
    // Starts from a default chapter, so the numbers are already 0 and validity NO; the options
    // only decide what missing and null texts become. An absent isCached is then "" rather than
    // "0", and cached() is false for both.
    auto chapter = std::make_shared<QMEveryChapter>();
    QMJSONOptions options;
    options.absentText = QMJSONOptions::Missing::EmptyText;
    options.nullText = QMJSONOptions::Missing::EmptyText;
    chapter->setValuesWithJSON(dict, options);
    return chapter;
}

QMEveryChapter::List QMEveryChapter::modelArrayWithJSON(const json& array)
{
    List chapters;
    if (!array.is_array()) return chapters;
    // Order is kept, but read_index is not worked out here; numbering the chapters is a separate
    // step.
    for (const auto& item : array)
        if (item.is_object()) chapters.push_back(modelWithJSON(item));
    return chapters;
}

std::shared_ptr<QMEveryChapter> QMEveryChapter::initWithCoder(const json& archive)
{
    // A text the archive lacks stays absent instead of becoming empty, unlike on the JSON route;
    // the number and flag helpers read it as 0 or not set.
    auto chapter = std::make_shared<QMEveryChapter>();
    chapter->unarchiveObject(archive);
    return chapter;
}

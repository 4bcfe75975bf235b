#pragma once
// The runtime description of a stored record class: its name, how to make a fresh
// record, and its field list: the class's own fields in declaration order, then
// its base class's, up to CoreModel whose `modelId` is always last. Classes are
// defined once, on first use, and registered by name so that the table-name map
// can resolve a class from its name. Defined classes live for the process; any
// thread.
//
//   const QMModelClass& QMBookMark::modelClass()
//   {
//       static const QMModelClass& cls = QMModelClass::define<QMBookMark>(
//           "QMBookMark", CoreModel::modelClass(), [](QMFieldListBuilder<QMBookMark>& f) {
//               f.text("book_id", &QMBookMark::book_id)
//                .text("book_introduce", &QMBookMark::book_introduce, "introduce");
//           });
//       return cls;
//   }
#include "core/db/QMField.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class CoreModel;

// Collects the fields a record class R declares, in declaration order. Each call
// takes the field name, the member, and optionally the JSON key when it differs
// from the name (a dotted path reaches into nested objects).
template <class R>
class QMFieldListBuilder {
public:
    QMFieldListBuilder& text(std::string name, std::optional<std::string> R::*member, std::string jsonKey = {})
    {
        return add(std::move(name), QMFieldKind::Text, member, std::move(jsonKey));
    }
    QMFieldListBuilder& integer(std::string name, std::int64_t R::*member, std::string jsonKey = {})
    {
        return add(std::move(name), QMFieldKind::Integer, member, std::move(jsonKey));
    }
    QMFieldListBuilder& boolean(std::string name, bool R::*member, std::string jsonKey = {})
    {
        return add(std::move(name), QMFieldKind::Bool, member, std::move(jsonKey));
    }
    QMFieldListBuilder& real(std::string name, double R::*member, std::string jsonKey = {})
    {
        return add(std::move(name), QMFieldKind::Real, member, std::move(jsonKey));
    }
    QMFieldListBuilder& blob(std::string name, std::optional<QMField::Blob> R::*member, std::string jsonKey = {})
    {
        return add(std::move(name), QMFieldKind::Blob, member, std::move(jsonKey));
    }
    QMFieldListBuilder& date(std::string name, std::optional<double> R::*member, std::string jsonKey = {})
    {
        return add(std::move(name), QMFieldKind::Date, member, std::move(jsonKey));
    }
    // Mapped from JSON and archived, never stored in a table.
    QMFieldListBuilder& notStored(std::string name, nlohmann::json R::*member, std::string jsonKey = {})
    {
        return add(std::move(name), QMFieldKind::NotStored, member, std::move(jsonKey));
    }
    // A nested stored record N (held by std::shared_ptr<N>): its rows live in a
    // table of N's own, joined to the holder's row by `modelId`.
    template <class N>
    QMFieldListBuilder& nested(std::string name, std::shared_ptr<N> R::*member, std::string jsonKey = {})
    {
        static_assert(std::is_base_of_v<CoreModel, N>, "a nested field holds a stored record");
        QMField::NestedGet get = [member](const CoreModel& record) -> std::shared_ptr<CoreModel> {
            return static_cast<const R&>(record).*member;
        };
        QMField::NestedSet set = [member](CoreModel& record, std::shared_ptr<CoreModel> value) {
            if (!value) {
                (static_cast<R&>(record).*member).reset();
            } else if (auto typed = std::dynamic_pointer_cast<N>(value)) {
                static_cast<R&>(record).*member = std::move(typed);
            }
        };
        m_fields.emplace_back(std::move(name), &N::modelClass, std::move(get), std::move(set), std::move(jsonKey));
        return *this;
    }
    // Replaces the standard JSON rules for the field declared last.
    QMFieldListBuilder& readJSON(QMField::JSONReader reader)
    {
        if (!m_fields.empty()) m_fields.back().setJSONReader(std::move(reader));
        return *this;
    }

    // The kind of server value the field declared last takes (see QMField): a text,
    // or an integer or bool read from the text of its kind (a count, a flag). A field
    // not stored keeps the answer's value as given: its kind is the one its caller
    // reads it by (a list, an object, a count), telling a damaged value from none.
    QMFieldListBuilder& kind(QMValueRule rule)
    {
        if (!m_fields.empty()) m_fields.back().setValueRule(rule, false);
        return *this;
    }
    // The same for a field that keys a row, names a file or unlocks.
    QMFieldListBuilder& keyKind(QMValueRule rule)
    {
        if (!m_fields.empty()) m_fields.back().setValueRule(rule, true);
        return *this;
    }

    // The field declared last names the row (see QMModelClass::rowKey).
    QMFieldListBuilder& rowKey()
    {
        if (!m_fields.empty()) m_fields.back().setRowKey();
        return *this;
    }
    std::vector<QMField> take() { return std::move(m_fields); }

private:
    template <class M>
    QMFieldListBuilder& add(std::string name, QMFieldKind kind, M R::*member, std::string jsonKey)
    {
        m_fields.emplace_back(
            std::move(name), kind, [member](CoreModel& record) -> void* { return &(static_cast<R&>(record).*member); },
            std::move(jsonKey));
        return *this;
    }

    std::vector<QMField> m_fields;
};

class QMModelClass {
public:
    using Factory = std::function<std::shared_ptr<CoreModel>()>;

    // Defines and registers the class R under `name`, with the fields `declare`
    // lists, followed by the fields of `base`. Call it once per class, from R's
    // modelClass(); defining a name twice is a std::logic_error.
    template <class R>
    static const QMModelClass& define(std::string name, const QMModelClass* base,
                                      const std::function<void(QMFieldListBuilder<R>&)>& declare)
    {
        static_assert(std::is_base_of_v<CoreModel, R>, "a stored record derives from CoreModel");
        QMFieldListBuilder<R> builder;
        if (declare) declare(builder);
        return add(std::move(name), base, builder.take(),
                   [] { return std::static_pointer_cast<CoreModel>(std::make_shared<R>()); });
    }
    template <class R>
    static const QMModelClass& define(std::string name, const QMModelClass& base,
                                      const std::function<void(QMFieldListBuilder<R>&)>& declare)
    {
        return define<R>(std::move(name), &base, declare);
    }

    // A defined class by name, or nullptr. A class is defined when its
    // modelClass() has run once.
    static const QMModelClass* named(std::string_view name);

    const std::string& name() const { return m_name; }
    const QMModelClass* superclass() const { return m_superclass; }
    // Own fields in declaration order, then the base's; `modelId` is last.
    const std::vector<QMField>& fields() const { return m_fields; }
    // The field called `name`, or nullptr.
    const QMField* field(std::string_view name) const;
    // The fields whose values name the stored row of a record (a book's id): a record
    // read from an answer rewrites the stored row whose key fields hold the same
    // values. Empty for a class whose records no answer rewrites.
    std::vector<const QMField*> rowKey() const;
    // The field called `name` when it has a column; a way to check a column name
    // handed in by a caller.
    const QMField* column(std::string_view name) const;
    // A fresh record of this class, made by its plain constructor.
    std::shared_ptr<CoreModel> makeRecord() const { return m_factory(); }
    // This class or a class derived from `other`.
    bool isSubclassOf(const QMModelClass& other) const;

    QMModelClass(const QMModelClass&) = delete;
    QMModelClass& operator=(const QMModelClass&) = delete;

    // Only define() makes classes.
    class Key {
        friend class QMModelClass;
        Key() = default;
    };
    QMModelClass(Key, std::string name, const QMModelClass* base, std::vector<QMField> fields, Factory factory);

private:
    static const QMModelClass& add(std::string name, const QMModelClass* base, std::vector<QMField> fields,
                                   Factory factory);

    std::string m_name;
    const QMModelClass* m_superclass;
    std::vector<QMField> m_fields;
    Factory m_factory;
};

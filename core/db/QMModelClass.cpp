/*
 * Builds the runtime class descriptions, keeps them in one registry keyed by name, and answers
 * lookups on their fields. A mutex guards the registry, while a finished description is read
 * without a lock because its field list no longer changes. Superclass pointers link the
 * descriptions into chains.
 */
#include "core/db/QMModelClass.h"

#include "core/db/CoreModel.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace {

struct Registry {
    std::mutex mutex;
    // Each description has its own heap allocation, so references to it survive later insertions;
    // `std::less<>` allows lookup by string_view without building a string.
    std::map<std::string, std::unique_ptr<QMModelClass>, std::less<>> classes;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

QMModelClass::QMModelClass(Key, std::string name, const QMModelClass* base, std::vector<QMField> fields, Factory factory)
    : m_name(std::move(name))
    , m_superclass(base)
    , m_fields(std::move(fields))
    , m_factory(std::move(factory))
{
    // The base's list already includes its own bases' fields, so one append is enough: own
    // [book_id] plus base [modelId] gives [book_id, modelId].
    if (base) m_fields.insert(m_fields.end(), base->fields().begin(), base->fields().end());
}

const QMModelClass& QMModelClass::add(std::string name, const QMModelClass* base, std::vector<QMField> fields,
                                      Factory factory)
{
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (reg.classes.count(name)) throw std::logic_error("QMModelClass: \"" + name + "\" is defined twice");
    auto cls = std::make_unique<QMModelClass>(Key(), name, base, std::move(fields), std::move(factory));
    // Taken before `cls` is moved into the map; the move transfers ownership but leaves the object
    // where it is.
    const QMModelClass& result = *cls;
    reg.classes.emplace(std::move(name), std::move(cls));
    return result;
}

const QMModelClass* QMModelClass::named(std::string_view name)
{
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.classes.find(name);
    // The pointer stays good after the lock is released, as entries are not removed or replaced.
    return it == reg.classes.end() ? nullptr : it->second.get();
}

const QMField* QMModelClass::field(std::string_view name) const
{
    // The first match wins, so a class's own field hides a base field of the same name.
    for (const QMField& f : m_fields)
        if (f.name() == name) return &f;
    return nullptr;
}

std::vector<const QMField*> QMModelClass::rowKey() const
{
    std::vector<const QMField*> key;
    for (const QMField& f : m_fields)
        if (f.isRowKey()) key.push_back(&f);
    return key;
}

const QMField* QMModelClass::column(std::string_view name) const
{
    const QMField* f = field(name);
    // Nullptr covers both an unknown name and a field without a column.
    return f && f->isStorable() ? f : nullptr;
}

bool QMModelClass::isSubclassOf(const QMModelClass& other) const
{
    // Comparing addresses is enough because each name is registered once; a class counts as its
    // own subclass.
    for (const QMModelClass* cls = this; cls; cls = cls->m_superclass)
        if (cls == &other) return true;
    return false;
}

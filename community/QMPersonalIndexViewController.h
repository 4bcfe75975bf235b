#pragma once
// A reader's homepage. For now only its entry: the opener sets the reader and the
// kind of homepage before pushing it, and the page shows its title by that kind and the
// reader it was opened for; the page itself (header, tabs, lists, follow) comes with
// the rest of the community. Main thread.
#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

class QMBaseModel;

class QMPersonalIndexViewController : public SubBaseViewController {
public:
    static constexpr std::uint64_t kPersonal = 0;
    static constexpr std::uint64_t kUploader = 1;
    static constexpr std::uint64_t kOriginalAuthor = 2;

    static std::shared_ptr<QMPersonalIndexViewController> create();
    // "UP主主页", "原创作者主页", and "个人主页" for any other kind.
    static std::string titleForType(std::uint64_t personalType);

    void viewDidLoad() override;

    const std::string& reader_id() const { return m_readerId; }
    void setReader_id(std::string readerId) { m_readerId = std::move(readerId); }
    std::uint64_t personalType() const { return m_personalType; }
    void setPersonalType(std::uint64_t type) { m_personalType = type; }

    std::string className() const override { return "QMPersonalIndexViewController"; }

private:
    std::string m_readerId;
    std::uint64_t m_personalType = kPersonal;
    std::shared_ptr<ui::Label> m_readerLabel;
};

// The kind of homepage a reader row opens: author and uploader 1, author only 2,
// anyone else 0.
std::uint64_t personalTypeForReader(const QMBaseModel& reader);

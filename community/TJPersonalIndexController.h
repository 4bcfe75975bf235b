#pragma once
// The three tabs of a reader's homepage, "间贴", "书评" and "帖子": one
// TJSubPersonalIndexController each (types 0, 1, 2) for the reader; the current tab
// loads its first page when it first shows. Owns its pages; main thread.
#include "frame/kit/TJMoreViewController.h"

#include <cstdint>
#include <string>

class TJPersonalIndexController : public TJMoreViewController {
public:
    const std::string& reader_id() const { return m_readerId; }
    void setReader_id(std::string readerId) { m_readerId = std::move(readerId); }
    // Handed to every page, which posts it with each scroll.
    std::int64_t scrollTag() const { return m_scrollTag; }
    void setScrollTag(std::int64_t tag) { m_scrollTag = tag; }

    void viewDidLoad() override;

    std::string className() const override { return "TJPersonalIndexController"; }

private:
    std::string m_readerId;
    std::int64_t m_scrollTag = 0;
};

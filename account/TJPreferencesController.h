#pragma once
// "偏好": every category of the local category table as a tile; the reader chooses any
// number of them and "确定" saves the chosen categories' indexes, in the order chosen,
// as the one field of a profile change, stores the answer's list in the reader record
// and returns. Leaving by the back button saves nothing. Main queue only.
#include "core/model/QMCategory.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJCollectionViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Disposable.h"
#include "platform/foundation/ActionScope.h"

#include <memory>
#include <vector>

class TJPreferencesController : public TJCollectionViewController {
public:
    static constexpr const char* kTitle = "偏好";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kModMyInfoPath = QMServerPaths::kModMyInfo;
    static constexpr double kItemHeight = 66;

    void viewDidLoad() override;
    void packData();
    bool preferDataContainCategory(const QMCategory& category) const;
    void deleteCancelSelectedCategory(const QMCategory& category);
    void itemDidTouch(const ui::IndexPath& indexPath);
    void rightBtnClicked() override;

    int numberOfItemsInSection(ui::CollectionView&, int) override { kMainQueue.check(); return static_cast<int>(m_dataArray.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::CollectionView&, const std::shared_ptr<ui::CollectionViewCell>& cell,
                         const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) override { kMainQueue.check(); itemDidTouch(indexPath); }
    void didDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) override { kMainQueue.check(); itemDidTouch(indexPath); }

    const std::vector<std::shared_ptr<QMCategory>>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    const std::vector<std::shared_ptr<QMCategory>>& selectedArray() const { kMainQueue.check(); return m_selectedArray; }
    // The text "确定" sends: the chosen categories' indexes joined by ",".
    std::string preferText() const;

    std::string className() const override { return "TJPreferencesController"; }

private:
    std::vector<std::shared_ptr<QMCategory>> m_dataArray;
    std::vector<std::shared_ptr<QMCategory>> m_selectedArray;
    // One change at a time: another asked for while it is under way sends nothing.
    ns::BusyAction m_request;
    static constexpr ns::MainQueueChecker kMainQueue{"TJPreferencesController"};
};

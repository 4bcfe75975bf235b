#pragma once
// Told when the title bar of a titled page container changes its page.
class TJMenuManager;

class TJMenuManagerDelegate {
public:
    virtual ~TJMenuManagerDelegate() = default;
    virtual void menuManagerDidSelectedAtIndex(TJMenuManager& manager, long index) = 0;
};

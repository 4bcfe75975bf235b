#pragma once
// What a banner carousel tells its owner: the index of the page the reader tapped.
// Main queue only.
class CycleDelegate {
public:
    virtual ~CycleDelegate() = default;
    virtual void didSelectedAtIndex(long index) = 0;
};

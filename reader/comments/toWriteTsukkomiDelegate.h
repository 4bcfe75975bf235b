#pragma once
// The owner of the empty-state panel of a paragraph's comment list: told when the
// reader taps the panel to write the first comment. Main queue only.

class toWriteTsukkomiDelegate {
public:
    virtual ~toWriteTsukkomiDelegate() = default;
    virtual void clickToWriteTsukkomi() = 0;
};

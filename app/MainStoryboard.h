#pragma once
// The scenes of the storyboard "Main", registered in code: the root frame
// "TJRootController" (the root navigation controller around the five-tab bar), the
// gender choice "SelectSexViewController" and the guide
// "TJGuideControllerViewController". Registering again replaces them. Main thread.
class MainStoryboard {
public:
    static constexpr const char* kName = "Main";
    static constexpr const char* kRootController = "TJRootController";
    static constexpr const char* kSelectSex = "SelectSexViewController";
    static constexpr const char* kGuide = "TJGuideControllerViewController";

    static void registerScenes();
};

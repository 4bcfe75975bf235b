#pragma once
// Declarations of the reader menu classes, for headers that only pass them around.
class QMSetterManager;
class QMSetterManagerDelegate;
class QMTopView;
class QMBottomView;
class QMFontSizeView;
class QMSlider;
class TopViewDelegate;
class BottomViewDelegate;
class WordColorDelegate;
class TJPageSettingController;
class TJPageSettingCell;
class TJFontSettingController;
class TJFontSettingCell;
class TJReaderMenuView;
class TJReaderMenuCell;
class QMMenuIcons;

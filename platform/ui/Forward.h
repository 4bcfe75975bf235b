#pragma once
// Declarations of the view layer's classes, for headers that only pass them around.
namespace ui {
class Responder;
class View;
class Window;
class GestureRecognizer;
class TapGestureRecognizer;
class PanGestureRecognizer;
class SwipeGestureRecognizer;
class LongPressGestureRecognizer;
class Control;
class Button;
class Label;
class ImageView;
class TextField;
class TextView;
class SearchBar;
class Switch;
class Slider;
class PageControl;
class ActivityIndicatorView;
class ProgressView;
class Keyboard;
class TextInput;
class Animation;
class Animator;
class GraphicsContext;
struct Touch;
struct Transition;
struct AnimationOptions;
struct BasicAnimation;
} // namespace ui

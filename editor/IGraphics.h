#pragma once
// The editor's graphics context: drawing surface, owner of the controls, router of pointer and key events,
// and the set of platform slots a window layer implements.

#include "core/IEditorLink.h"
#include "editor/IEditorRunLoop.h"
#include "editor/IEditorTypes.h"
#include "editor/raster/Bitmap.h"
#include "editor/raster/Shapes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cindermill {

class IControl;
class IEditorDelegate;
class IParameter;

// How a window layer drives a graphics context (all on the host's UI thread, serialised with each other):
//
//   open:    OpenEditorWindow(parent) creates the child window and calls MarkAllControlsDirty().
//   timer:   every 33 ms (1000 / GetFrameRate(), truncated) call OnTimerTick(); when the returned area is
//            not empty, invalidate it and paint it now (or at once call DrawArea(area) from the paint
//            handler). A pending text entry runs its own step instead (ApplyTextEntry below).
//   paint:   DrawArea(area) redraws every control touching the area into GetDrawBitmap() and ends with
//            PaintToWindow(area), where the layer copies that area of the draw bitmap to the window.
//   input:   translate the window system's events into OnMouseDown/Up/Drag/DoubleClick/Wheel and
//            OnKeyDown (window pixel coordinates, IMouseKeys filled for every event; see each entry
//            point). A double-click arrives as press, release, double-click, release.
//   scale:   the window is WindowWidth() x WindowHeight() pixels; SetScale changes that (see there).
//
// Scale: controls, their rectangles and every pointer position they get are in logical units, the
// layout's own (Width() x Height()). The draw bitmap, the areas of the timer, DrawArea and PaintToWindow,
// the positions the window layer hands in and the rectangles of the text field and the menu are in window
// pixels, GetScale() pixels per unit. At scale 1 the two are the same.
//   close:   CloseEditorWindow() destroys the window; controls, bitmaps and values survive.
//
// The draw bitmap's pixel layout is that of raster::Bitmap: 32-bit 0xAARRGGBB, rows top to bottom, no row
// padding, always opaque.
//
// Every window layer (and the headless one) defines CreatePlatformGraphics, declared in
// editor/IPlatformGraphics.h, so the effect builds its editor without knowing the window system.
//
// Threads: every operation runs on the UI thread. Parameter values that change on other threads (host
// automation on the audio thread, state loads) never touch the controls there: the plug-in core keeps them
// in atomics with dirty flags, and IEditorDelegate::UpdateEditorControls, which OnTimerTick calls first,
// hands them to SetControlsFromParameter on the UI thread.
class IGraphics : public IEditorLink {
public:
    static constexpr int kDefaultFrameRate = 30;

    IGraphics(IEditorDelegate& plugin, int width, int height, int frameRate = kDefaultFrameRate);
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // Platform slots ----------------------------------------------------------------------------------
    // Copies the area of the draw bitmap to the same place in the window. True when painted.
    virtual bool PaintToWindow(const IRectangle& area) = 0;
    // Text drawing in measuring mode; nothing calls it. Default: false.
    virtual bool MeasureText(const ITextStyle& style, std::string_view text, IRectangle& rect);
    // Closes an open text-entry field without applying it.
    virtual void CancelTextEntry() = 0;
    // Changes the layout's size (logical units; a size that is not positive, or the present one, changes
    // nothing): the controls are removed for a new layout, the draw bitmap is remade, and the host is asked
    // for the window's new size in pixels, the layout's size at the editor's scale. A windowed context also
    // ends the window's input and resizes its open window to that size.
    virtual void SetEditorSize(int width, int height);
    [[nodiscard]] virtual bool IsEditorWindowOpen() { return GetEditorWindow() != nullptr; }
    // The name of the drawing back end ("" by default).
    [[nodiscard]] virtual const char* GetDrawingApiName() { return ""; }
    // A modal message box; type holds Win32-style button bits (0 OK). Returns the button pressed
    // (1 OK, 2 Cancel, 6 Yes, 7 No), 0 when none could be shown.
    virtual int ShowMessageBox(std::string_view text, std::string_view caption, int type) = 0;
    // The one way to show a menu, for every caller: shows it below rect's bottom-left corner and calls done
    // with the (sub-)menu that owns the chosen item (chosenIndex set), or with null, once it has closed;
    // menu lives until then. Items are numbered in building order (each menu's entries, then recursively
    // its items' sub-menus); IChoiceMenu::ItemLabel gives the shown texts. The default runs the layer's
    // modal ShowChoiceMenu and calls done before it returns; a layer that runs no loop of its own (X11)
    // returns at once and calls done later from its events. Closing the window closes an open menu
    // (done gets null).
    using ChoiceMenuDone = std::function<void(const IChoiceMenu* chosen)>;
    virtual void OpenChoiceMenu(std::unique_ptr<IChoiceMenu> menu, const IRectangle& rect,
                                ChoiceMenuDone done);
    // Opens a one-line text field over rect with the initial text selected, in the style's face, size,
    // alignment and entry colours, accepting at most control.GetTextEntryLength() characters (with a
    // parameter, IsTextEntryCharAllowed filters typed characters). Return applies (ApplyTextEntry, then
    // close), losing the focus or a wheel cancels; a press elsewhere in the editor applies. Ignored while
    // a field is open. parameter may be null (the text goes to the control's OnTextEntered).
    virtual void OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                               std::string_view initialText, const IParameter* parameter) = 0;
    // Folders. The host and module folders end with the path separator; the result is empty when the
    // path cannot be found. Desktop and application-data folders have no trailing separator.
    virtual void GetHostFolder(std::string& out) = 0;
    virtual void GetModuleFolder(std::string& out) = 0;
    virtual void GetDesktopFolder(std::string& out) = 0;
    virtual void GetAppDataFolder(std::string& out) = 0;
    // A file dialog: action 1 saves, anything else opens. extensions is a blank-separated list ("txt
    // fxp"). On confirmation fileName is the chosen path and directory its folder; otherwise fileName is
    // emptied and directory left alone.
    virtual void AskForFile(std::string& fileName, int action, std::string& directory,
                            std::string_view extensions) = 0;
    // A colour chooser starting at colour; on confirmation sets its red, green and blue (alpha kept) and
    // returns true.
    virtual bool AskForColour(IArgb& colour, std::string_view prompt) = 0;
    // Opens url in the user's browser, after a yes/no question when confirmText is non-empty; shows
    // failureText (when non-empty) if that failed. True when the address was opened.
    virtual bool OpenWebAddress(std::string_view url, std::string_view title, std::string_view confirmText,
                                std::string_view failureText) = 0;
    // Creates the editor window as a child of the host's parent window (an HWND, or an X11 Window id
    // stored in the pointer) and returns its handle, or null on failure. Opening while open replaces the
    // window, keeping its size and position. Calls MarkAllControlsDirty() on success.
    virtual void* OpenEditorWindow(void* parent) = 0;
    // Destroys the editor window, if any.
    virtual void CloseEditorWindow() = 0;
    // The window handle, or null while closed.
    [[nodiscard]] virtual void* GetEditorWindow() = 0;
    // Resizes the open window to WindowWidth() x WindowHeight() and repaints it whole from a fresh draw
    // pass in the same call, so that no old pixels show; only repaints when it has that size already.
    // Default: nothing.
    virtual void FitWindowToScale();
    // The scale the desktop asks for (1 where it says nothing). Default: 1.
    [[nodiscard]] virtual double QueryDesktopScale();
    // Hide the pointer (remembering where it is) and show it again at that place. Default: nothing.
    virtual void HidePointer();
    virtual void ShowPointer();
    // Window layers that take their timer and window events from the host's run loop (X11) answer true
    // and are handed the loop before their window opens (null once it closed). Default: no loop needed.
    [[nodiscard]] virtual bool NeedsEditorRunLoop() const { return false; }
    virtual void SetEditorRunLoop(IEditorRunLoop* /*loop*/) {}
    // Loads the image with the given resource ID. Returns null unless name ends in ".png" (any case) and
    // the image exists and decodes. The result goes into the process-wide bitmap cache.
    virtual std::unique_ptr<raster::Bitmap> LoadPlatformBitmap(int resourceId, const char* name) = 0;
    // The single-byte text on the system clipboard; false when there is none (unavailable, empty, not
    // text).
    virtual bool GetClipboardText(std::string& out) = 0;

    // Releases the controls (last first), the key catcher and the draw bitmap. Cached images and fonts stay.
    ~IGraphics() override;

    // IEditorLink -------------------------------------------------------------------------------------
    // Hands value to every control bound to paramIndex (and the first auxiliary binding naming it); a
    // value that is not normalised is clamped into the parameter's range and normalised first.
    void SetControlsFromParameter(int paramIndex, double value, bool isNormalized) override;
    // Creates the draw bitmap at the window's size (opaque black).
    void CreateDrawBitmaps() override;
    // Marks every control dirty without pushing values (window opening; the core's redraw requests).
    void MarkAllControlsDirty() override;

    // Building ----------------------------------------------------------------------------------------
    // Appends a control on top of the others and takes ownership; returns it.
    IControl* AddControl(std::unique_ptr<IControl> control);
    // Loads the image (one frame) and puts a bitmap control of its size at (0, 0), bound to no parameter,
    // blend copy, below every other control.
    void SetBackgroundImage(int resourceId, const char* name);
    // The image by resource ID from the bitmap cache, loading it through LoadPlatformBitmap the first
    // time. A missing image gives a strip without a bitmap, which draws nothing.
    IBitmapStrip LoadImageStrip(int resourceId, const char* name, int frameCount,
                                bool framesHorizontal = false);
    void SetKeyCatcher(std::unique_ptr<IControl> control);

    // Scale -------------------------------------------------------------------------------------------
    static constexpr double kMinScale = 0.75;
    static constexpr double kMaxScale = 3.0;
    // Sets the window pixels per logical unit, held to kMinScale..kMaxScale (a value that is not a number
    // changes nothing). A change makes the draw bitmap anew at the window's new size, takes the images and
    // fonts made for the new scale (letting go of the old ones) and marks every control dirty; the window
    // layer resizes its window to WindowWidth() x WindowHeight(). Returns whether the scale changed.
    bool SetScale(double scale);
    [[nodiscard]] double GetScale() const { return mScale; }
    // The window's size in pixels: the logical size times the scale, rounded.
    [[nodiscard]] int WindowWidth() const;
    [[nodiscard]] int WindowHeight() const;
    // Where a logical rectangle lands in the window: its corner times the scale, rounded, and its size
    // times the scale, rounded (so that equal sizes stay equal wherever they sit). The empty rectangle
    // stays empty.
    [[nodiscard]] IRectangle ToWindow(const IRectangle& logical) const;
    // The logical coordinate of a window pixel (of its centre).
    [[nodiscard]] int ToLogical(int windowCoordinate) const;
    // Where the scale comes from: the user's choice (the size menu, or resizing the host's window) holds
    // for the life of the editor once made; without one the larger of the host's factor (VST 3's content
    // scale factor, LV2's ui:scaleFactor) and the desktop's (the X resource Xft.dpi, the monitor's DPI)
    // applies, else 1. The larger, because hosts on Linux pass the zoom of their own interface there (1 by
    // default, whatever the screen), while on Windows both name the monitor's DPI. Each setter stores its
    // value (one that is not a positive number clears it) and applies the scale that results through
    // SetScale, returning whether that changed. None of them touches the window: the caller asks the host
    // for the new size (ResizeEditor) or fits the window.
    bool SetUserScale(double scale);
    bool SetHostScale(double scale);
    bool SetDesktopScale(double scale);
    [[nodiscard]] bool HasUserScale() const { return mUserScale > 0.0; }
    // Asks the window layer for the desktop's scale (QueryDesktopScale) the first time only.
    bool DetectDesktopScale();
    // The user picks a size: SetUserScale, then the host is asked for the window's new size and the
    // window fitted to it (whether or not the host took part).
    void ChooseUserScale(double scale);
    // The size menu (a right press on the background): automatic, or one of the sizes from 75 % to 300 %.
    // windowX and windowY are where the menu opens.
    void ShowSizeMenu(int windowX, int windowY);
    // A window size the host offers, held to the layout's aspect ratio and to the scales allowed: the
    // dimension that differs more from the current size decides.
    void ConstrainWindowSize(int& width, int& height) const;
    // The scale at which the layout fits into width x height pixels.
    [[nodiscard]] double ScaleToFit(int width, int height) const;
    // The resource ID of an image's variant drawn at factor (2 or 3) times its size.
    [[nodiscard]] static constexpr int ScaledResourceId(int resourceId, int factor) {
        return resourceId + 1000 * (factor - 1);
    }

    // Timer and drawing -------------------------------------------------------------------------------
    // The window layer's timer entry (UI thread): brings parameter values that changed elsewhere into the
    // controls (IEditorDelegate::UpdateEditorControls), then returns the union of the dirty controls'
    // rectangles (empty when nothing needs drawing). Draws nothing itself.
    IRectangle OnTimerTick();
    // Whether any control is dirty; widens area by each dirty control's rectangle.
    bool CollectDirtyArea(IRectangle& area);
    // Draws every visible control touching area, in list order, marks every control clean and ends with
    // PaintToWindow(area). The area the last OnTimerTick returned is drawn as the dirty controls' areas it
    // joins (the pixels between them are still right); any other area whole. True without painting when
    // there are no controls.
    bool DrawArea(const IRectangle& area);
    // Draws the source rectangle (sourceX, sourceY) of the strip's bitmap into destination, clipped to the
    // draw area. A null blend draws honouring alpha at full opacity. Returns true. Positions, sizes and
    // source offsets are logical; at another scale the strip's image made for that scale is drawn, never
    // the one-to-one image stretched.
    bool DrawBitmap(const IBitmapStrip& strip, const IRectangle& destination, int sourceX, int sourceY,
                    const IBlendMode* blend);
    // Draws frame (1-based) of the strip into rect.
    bool DrawBitmapFrame(const IBitmapStrip& strip, const IRectangle& rect, int frame,
                         const IBlendMode* blend);
    // Draws text into rect with the style (no clipping), at the style's size times the scale; false when no
    // font could be made.
    bool DrawText(ITextStyle& style, std::string_view text, const IRectangle& rect);
    // The frame (1..frameCount) that normalised value v selects.
    [[nodiscard]] static int FrameForValue(double v, int frameCount);

    // Prompts -----------------------------------------------------------------------------------------
    // A menu of the parameter's display texts for enumerations (and booleans with display texts), a text
    // field for the others. Does nothing when control or parameter is missing or rect is empty.
    void PromptForParameterValue(IControl* control, const IParameter* parameter, const IRectangle& rect);
    // Applies text typed into a field opened by OpenTextEntry: with a parameter, a display text (for
    // booleans and enumerations) or a number (ReadTypedNumber: a decimal point or comma) becomes the
    // control's value through SetValueFromUser; text that is neither changes nothing. Without a parameter,
    // the control's OnTextEntered gets the text. The host hears the change as a gesture of its own (begin,
    // the value, end). Window layers call this on Return.
    static void ApplyTextEntry(IControl& control, const IParameter* parameter, std::string_view text);
    // Whether a typed character may enter a field for the parameter (digits, '+', '-', and '.' or ',' for
    // continuous parameters; everything without a parameter).
    [[nodiscard]] static bool IsTextEntryCharAllowed(const IParameter* parameter, char c);

    // Pointer and keys (window layer, UI thread) ------------------------------------------------------
    // Positions are window pixels; the controls get them in logical units, so hit areas and drag
    // distances are the same at every scale.
    // A press on a control bound to a parameter begins a gesture for it (not the right button, which
    // opens the host's menu); the release ends that gesture, wherever the pointer is then, and so does a
    // press of another button before it.
    void OnMouseDown(int x, int y, const IMouseKeys& keys);
    void OnMouseUp(int x, int y, const IMouseKeys& keys);
    // Only while a control holds the gesture and only when the position changed.
    void OnMouseDrag(int x, int y, const IMouseKeys& keys);
    // True when the control took the double-click as a press and now holds the gesture (capture the pointer;
    // the release ends the gesture). Otherwise the control's change is framed by a gesture of its own.
    bool OnMouseDoubleClick(int x, int y, const IMouseKeys& keys);
    // steps: wheel notches, positive away from the user. Outside a press the control's change is framed
    // by BeginParameterGesture and EndParameterGesture.
    void OnMouseWheel(int x, int y, const IMouseKeys& keys, int steps);
    // Pointer movement without a button; returns whether mouse-over handling is on (it never is).
    bool OnMouseHover(int x, int y, const IMouseKeys& keys);
    void OnMouseLeave();
    // keyCode is an IKeyCode. False when nothing took the key: pass it on to the host.
    bool OnKeyDown(int x, int y, int keyCode);
    void ReleasePointerCapture();
    // The control under the logical point (x, y), topmost first (the capturing control during a gesture);
    // -1 for none.
    [[nodiscard]] int HitTest(int x, int y) const;

    // Opening for a host (IEditorAttachment) ------------------------------------------------------------
    // Hands the layer the run loop (when it needs one; without it nothing opens) and opens the window in
    // parent. Returns the number of this opening (counting from 1), or 0 when nothing opened.
    unsigned OpenEditorWindowOn(void* parent, IEditorRunLoop* loop);
    // The number of the last successful opening (0 before the first): the window open now, if any, is
    // that opening's.
    [[nodiscard]] unsigned GetWindowOpening() const { return mWindowOpening; }

    // Access ------------------------------------------------------------------------------------------
    [[nodiscard]] IEditorDelegate& GetPlugin() const { return mPlugin; }
    [[nodiscard]] int Width() const { return mWidth; }
    [[nodiscard]] int Height() const { return mHeight; }
    [[nodiscard]] int GetFrameRate() const { return mFrameRate; }
    // The timer period a window layer uses, in milliseconds (33 at 30 frames per second).
    [[nodiscard]] int GetTimerPeriodMs() const {
        return 1000 / (mFrameRate > 0 ? mFrameRate : kDefaultFrameRate);
    }
    [[nodiscard]] const raster::Bitmap& GetDrawBitmap() const { return mDrawBitmap; }
    [[nodiscard]] raster::Bitmap& GetDrawBitmap() { return mDrawBitmap; }
    [[nodiscard]] int NumControls() const { return static_cast<int>(mControls.size()); }
    [[nodiscard]] IControl* GetControl(int index) const;
    [[nodiscard]] int GetMouseCapture() const { return mMouseCapture; }
    [[nodiscard]] const IRectangle& GetDrawArea() const { return mDrawArea; }
    // The part of a rectangle of the window inside the draw area, as the clip of the drawn shapes.
    [[nodiscard]] raster::ClipRect DrawClip(const IRectangle& window) const {
        const IRectangle inside = window.Intersection(mDrawArea);
        return {inside.left, inside.top, inside.right, inside.bottom};
    }

protected:
    // For layers whose menus are modal (Windows, headless): shows the menu, waits for it to close and, when
    // an item was chosen, sets chosenIndex of the (sub-)menu that owns it and returns that menu; otherwise
    // null. Release the pointer capture first. Only OpenChoiceMenu calls it; the default shows nothing.
    virtual IChoiceMenu* ShowChoiceMenu(IChoiceMenu& menu, const IRectangle& rect);

    // For window layers: ends a press whose release will never reach the editor (a popup took it, or the
    // window closes while the button is held). Releases the pointer and ends the gesture the press began.
    void AbandonPress();
    // Whether SetEditorSize would take this size: positive, and not the present one.
    [[nodiscard]] bool IsNewEditorSize(int width, int height) const {
        return width > 0 && height > 0 && (width != mWidth || height != mHeight);
    }

private:
    // Begins the gesture of a press on a control bound to param (none for -1), for the release to end.
    void BeginPressGesture(int param);
    // Ends the gesture the press began, if any.
    void EndPressGesture();

    // An image loaded by LoadImageStrip, remembered so that its variant for another scale can be made.
    struct ImageRecord {
        int resourceId;
        std::string name;
        const raster::Bitmap* bitmap;
        int frameCount;
        bool framesHorizontal;
    };
    // The image drawn in place of a one-to-one one at the current scale, frames of scaledFrameWidth x
    // scaledFrameHeight pixels laid out as the original's.
    struct ScaledImage {
        const raster::Bitmap* source;
        std::shared_ptr<const raster::Bitmap> bitmap;
        int frameWidth;
        int frameHeight;
        int scaledFrameWidth;
        int scaledFrameHeight;
    };
    struct ScaledFont {
        const raster::Font* base;
        std::unique_ptr<raster::Font> font;
    };

    // Makes (or shares) the image of record for the current scale.
    void PrepareScaledImage(const ImageRecord& record);
    [[nodiscard]] const ScaledImage* FindScaledImage(const raster::Bitmap* source) const;
    // The font of the style at the current scale; null when none can be made.
    raster::Font* ScaledFontFor(ITextStyle& style);

    std::vector<std::unique_ptr<IControl>> mControls;
    IEditorDelegate& mPlugin;
    // The scale without the user's choice.
    [[nodiscard]] double AutomaticScale() const;
    // Applies the user's scale, or else the automatic one.
    bool ApplyScaleSources();

    double mScale = 1.0;
    double mUserScale = 0.0;
    double mHostScale = 0.0;
    double mDesktopScale = 0.0;
    bool mDesktopScaleQueried = false;
    // Whether the bottom control is the background SetBackgroundImage put there.
    bool mHasBackground = false;
    std::vector<ImageRecord> mImages;
    std::vector<ScaledImage> mScaledImages;
    std::vector<ScaledFont> mScaledFonts;
    IRectangle mDrawArea;
    // What the last tick found dirty: the union it returned and each dirty control's area in it.
    IRectangle mTickArea;
    std::vector<IRectangle> mTickAreas;
    std::vector<IRectangle> mDrawParts;
    raster::Bitmap mDrawBitmap;
    int mWidth;
    int mHeight;
    int mFrameRate;
    unsigned mWindowOpening = 0;
    int mMouseCapture = -1;
    // The parameter whose gesture the current press began (-1: none); the release ends it.
    int mPressGesture = -1;
    int mMouseOver = -1;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    // Pointer movement without a button does nothing; no control of this editor asks for it.
    static constexpr bool kHandleMouseOver = false;
    std::unique_ptr<IControl> mKeyCatcher;
};

} // namespace cindermill

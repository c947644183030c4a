/*
 * Owns an editor's controls in drawing order, turns timer ticks and window events into calls on
 * them, and composes their pixels in one bitmap that is then painted to the window. Controls live
 * in logical coordinates: ToLogical converts incoming pointer positions and ToWindow outgoing
 * rectangles, both by mScale. A tick gathers the dirty controls' areas, and DrawArea redraws only
 * those when asked for that same area. A press captures a control by its index and opens a
 * parameter gesture that the release, another press or AbandonPress closes. The user, the host and
 * the desktop can each supply a scale, and a change of it rebuilds images, fonts and the draw
 * bitmap.
 */
#include "editor/IGraphics.h"

#include "core/IEditorDelegate.h"
#include "editor/IBitmapCache.h"
#include "editor/IBitmapControl.h"
#include "editor/IControl.h"
#include "editor/IFontCache.h"
#include "editor/IValueText.h"
#include "editor/raster/Blit.h"
#include "editor/raster/Resample.h"
#include "editor/raster/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace cindermill {
namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
// Rounding in one direction keeps positions on both sides of the origin evenly spaced.
int RoundToPixel(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

// The variant an image for the scale is made from: the smallest factor of 1, 2 and 3 not below the scale,
// so that an image is reduced from a larger one and never enlarged.
int VariantFactorFor(double scale) {
    // For example 1.25 gives 2, exactly 2.0 still gives 2, and 2.5 gives 3.
    if (scale <= 1.0) {
        return 1;
    }
    return scale <= 2.0 ? 2 : 3;
}

// The name of an image's variant: "knob.png" becomes "knob@2x.png".
std::string VariantName(const std::string& name, int factor) {
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    return stem + "@" + std::to_string(factor) + "x" + extension;
}

// Where frame `index` of a strip starts along its frames' axis (DrawBitmapFrame and the scaled images).
int FrameOffset(int extent, int index, int frameCount) {
    // Computed from the whole extent so that a remainder is spread over the frames: 100 pixels in
    // 3 frames start at 0, 33 and 67, while multiplying a truncated frame size would give 66 for
    // the last. frameCount must not be zero.
    return static_cast<int>(std::floor(0.5 + static_cast<double>(extent) * index / frameCount));
}

} // namespace

IGraphics::IGraphics(IEditorDelegate& plugin, int width, int height, int frameRate)
    : mPlugin(plugin), mWidth(width), mHeight(height), mFrameRate(frameRate) {}

// The controls go here, while the other members still exist, and from the topmost down, an order
// the vector's own destructor does not promise.
IGraphics::~IGraphics() {
    mKeyCatcher.reset();
    while (!mControls.empty()) {
        mControls.pop_back();
    }
}

bool IGraphics::MeasureText(const ITextStyle& /*style*/, std::string_view /*text*/, IRectangle& /*rect*/) {
    return false;
}

// Takes a logical size and drops every control and the background, so the caller has to build the
// layout again afterwards. Pointers that AddControl returned are dangling from then on. Does
// nothing when IsNewEditorSize says no.
void IGraphics::SetEditorSize(int width, int height) {
    if (!IsNewEditorSize(width, height)) {
        return;
    }
    mWidth = width;
    mHeight = height;
    // The capture is an index into mControls and would point past the end of the emptied list.
    ReleasePointerCapture();
    while (!mControls.empty()) {
        mControls.pop_back();
    }
    mHasBackground = false;
    mDrawBitmap = raster::Bitmap();
    CreateDrawBitmaps();
    // The host sizes windows in pixels, as every other resize request says.
    mPlugin.ResizeEditor(WindowWidth(), WindowHeight());
}

void IGraphics::FitWindowToScale() {}

// With this 1.0 as the desktop's scale, AutomaticScale does not fall below 1 even when the host
// asks for less, because it takes the larger of the two.
double IGraphics::QueryDesktopScale() {
    return 1.0;
}

void IGraphics::HidePointer() {}

void IGraphics::ShowPointer() {}

// IEditorLink ------------------------------------------------------------------------------------------

void IGraphics::SetControlsFromParameter(int paramIndex, double value, bool isNormalized) {
    // A plain value is normalized once here, since the controls take normalized values; an index
    // without a parameter then changes nothing. A value that is already normalized goes through
    // without looking the parameter up.
    if (!isNormalized) {
        const IParameter* param = mPlugin.GetParam(paramIndex);
        if (param == nullptr) {
            return;
        }
        value = param->NormalizeValue(value);
    }
    for (const auto& control : mControls) {
        if (control->ParamIndex() == paramIndex) {
            control->SetValueFromParameter(value);
        }
        // A control can follow the parameter both as its main one and as an auxiliary one, and
        // then gets both calls. Only the first matching auxiliary entry is set, named by its
        // position in the control's list.
        auto& aux = control->AuxParams();
        const auto found = std::find_if(aux.begin(), aux.end(), [paramIndex](const IControl::AuxParam& a) {
            return a.paramIndex == paramIndex;
        });
        if (found != aux.end()) {
            control->SetAuxValueFromParameter(static_cast<int>(found - aux.begin()), value);
        }
    }
}

void IGraphics::CreateDrawBitmaps() {
    // Releases the old pixels before the new ones are allocated, so that both never exist
    // together. The new bitmap has the window's size, not the logical one, and starts opaque
    // black.
    mDrawBitmap = raster::Bitmap();
    mDrawBitmap = raster::Bitmap(WindowWidth(), WindowHeight(), 0xFF000000u);
}

void IGraphics::MarkAllControlsDirty() {
    for (const auto& control : mControls) {
        control->MarkDirty(false);
    }
}

// Building ---------------------------------------------------------------------------------------------

IControl* IGraphics::AddControl(std::unique_ptr<IControl> control) {
    // List order is drawing order, so a control added later lies above earlier ones and HitTest
    // finds it first. The returned pointer is not owning; it survives growth of the list, because
    // the list holds pointers, and ends when the control is removed.
    if (!control) {
        return nullptr;
    }
    control->mGraphics = this;
    mControls.push_back(std::move(control));
    return mControls.back().get();
}

// The background goes in at index 0, so that it is drawn before the other controls and hit after
// them. OnMouseDown and OnKeyDown rely on that index to tell it from the rest.
void IGraphics::SetBackgroundImage(int resourceId, const char* name) {
    const IBitmapStrip strip = LoadImageStrip(resourceId, name, 1);
    auto background = std::make_unique<IBitmapControl>(mPlugin, 0, 0, -1, strip, kBlendCopy);
    background->mGraphics = this;
    mControls.insert(mControls.begin(), std::move(background));
    mHasBackground = true;
    // Inserting in front moves every control up by one, so a captured index 3 has to become 4 to
    // mean the same control.
    if (mMouseCapture >= 0) {
        ++mMouseCapture;
    }
}

// Uses the cached bitmap for the resource and loads it only when the cache has none. A bitmap that
// cannot be had gives a strip of zero size with a null bitmap, which DrawBitmap skips.
IBitmapStrip IGraphics::LoadImageStrip(int resourceId, const char* name, int frameCount,
                                       bool framesHorizontal) {
    raster::Bitmap* bitmap = IBitmapCache::Instance().Find(resourceId);
    if (bitmap == nullptr) {
        bitmap = IBitmapCache::Instance().Insert(resourceId, LoadPlatformBitmap(resourceId, name));
    }
    // Each pairing of bitmap and frame count is recorded once, so controls sharing an image do not
    // add scaled copies. SetScale walks these records to make the images again, and a new record
    // is prepared at once because the scale may already differ from 1.
    const bool known = std::any_of(mImages.begin(), mImages.end(), [&](const ImageRecord& record) {
        return record.bitmap == bitmap && record.frameCount == std::max(frameCount, 1);
    });
    if (bitmap != nullptr && !known) {
        mImages.push_back(
            {resourceId, name != nullptr ? name : "", bitmap, std::max(frameCount, 1), framesHorizontal});
        PrepareScaledImage(mImages.back());
    }
    IBitmapStrip strip;
    strip.bitmap = bitmap;
    strip.width = bitmap != nullptr ? bitmap->Width() : 0;
    strip.height = bitmap != nullptr ? bitmap->Height() : 0;
    strip.frameCount = std::max(frameCount, 1);
    strip.framesHorizontal = framesHorizontal;
    return strip;
}

// Returns 0 on failure and otherwise the raised opening counter, so that two successful openings
// in a row get different numbers. The loop is handed over before the window opens, so that the
// window layer can use it while opening.
unsigned IGraphics::OpenEditorWindowOn(void* parent, IEditorRunLoop* loop) {
    if (NeedsEditorRunLoop()) {
        if (loop == nullptr) {
            return 0; // no thread of ours: without the host's loop the window could not run
        }
        SetEditorRunLoop(loop);
    }
    if (OpenEditorWindow(parent) == nullptr) {
        // A failed opening leaves no window; the loop goes back unless an open window still runs on it.
        if (NeedsEditorRunLoop() && GetEditorWindow() == nullptr) {
            SetEditorRunLoop(nullptr);
        }
        return 0;
    }
    return ++mWindowOpening;
}

// The catcher stays outside mControls: it is neither drawn nor hit, and gets only the keys
// OnKeyDown does not give to a control. Null removes it.
void IGraphics::SetKeyCatcher(std::unique_ptr<IControl> control) {
    if (control) {
        control->mGraphics = this;
    }
    mKeyCatcher = std::move(control);
}

// Scale ------------------------------------------------------------------------------------------------

bool IGraphics::SetScale(double scale) {
    // NaN has to be caught first: clamp would let it through, and it compares unequal to every
    // scale. An infinite value is simply clamped. The result is true only when the scale really
    // changed, which callers use to decide whether to resize.
    if (std::isnan(scale)) {
        return false;
    }
    scale = std::clamp(scale, kMinScale, kMaxScale);
    if (scale == mScale) {
        return false;
    }
    mScale = scale;
    // The old scale's images go first, so that memory never holds two sets made for this editor.
    mScaledImages.clear();
    // The fonts were made for the old pixel heights and are found by their base font alone, so
    // keeping them would draw text at the old size. ScaledFontFor makes new ones on demand.
    mScaledFonts.clear();
    for (const ImageRecord& record : mImages) {
        PrepareScaledImage(record);
    }
    // An empty draw bitmap means none has been created yet, and a mere change of scale does not
    // allocate one.
    if (!mDrawBitmap.Empty()) {
        CreateDrawBitmaps();
    }
    MarkAllControlsDirty();
    return true;
}

namespace {

// A source's scale: positive and finite, or none (0).
double SourceScale(double scale) {
    // Zero, negative, infinite and NaN values all become 0, which the callers read as a source
    // that gives no scale.
    return scale > 0.0 && std::isfinite(scale) ? scale : 0.0;
}

// The sizes the size menu offers, in per cent.
constexpr int kMenuSizes[] = {75, 100, 125, 150, 200, 250, 300};

} // namespace

// The larger source wins: host 1.25 and desktop 1.5 give 1.5. When neither gives one, both are 0
// and the result is 1.0.
double IGraphics::AutomaticScale() const {
    const double scale = std::max(mHostScale, mDesktopScale);
    return scale > 0.0 ? scale : 1.0;
}

// The user's choice beats both other sources. A host or desktop scale that arrives meanwhile is
// still stored, and takes effect once the user goes back to automatic.
bool IGraphics::ApplyScaleSources() {
    return SetScale(HasUserScale() ? mUserScale : AutomaticScale());
}

bool IGraphics::SetUserScale(double scale) {
    mUserScale = SourceScale(scale);
    return ApplyScaleSources();
}

bool IGraphics::SetHostScale(double scale) {
    mHostScale = SourceScale(scale);
    return ApplyScaleSources();
}

bool IGraphics::SetDesktopScale(double scale) {
    mDesktopScale = SourceScale(scale);
    // Also set when the scale is reported from outside, so that a later DetectDesktopScale does
    // not replace it with a queried one.
    mDesktopScaleQueried = true;
    return ApplyScaleSources();
}

bool IGraphics::DetectDesktopScale() {
    if (mDesktopScaleQueried) {
        return false;
    }
    return SetDesktopScale(QueryDesktopScale());
}

// Zero returns to the automatic scale. The host is asked to resize only when the effective scale
// changed, but an open window is fitted in either case.
void IGraphics::ChooseUserScale(double scale) {
    if (SetUserScale(scale)) {
        mPlugin.ResizeEditor(WindowWidth(), WindowHeight());
    }
    if (IsEditorWindowOpen()) {
        FitWindowToScale();
    }
}

void IGraphics::ShowSizeMenu(int windowX, int windowY) {
    auto menu = std::make_unique<IChoiceMenu>();
    IChoiceMenuItem& first =
        menu->AddItem("Automatic size (" + std::to_string(RoundToPixel(AutomaticScale() * 100.0)) + " %)");
    if (!HasUserScale()) {
        first.flags |= kItemChecked;
    }
    menu->AddItem("", kItemSeparator);
    for (const int size : kMenuSizes) {
        IChoiceMenuItem& item = menu->AddItem(std::to_string(size) + " %");
        // Compared in whole per cent, because a scale such as 1.1 times 100 need not be exactly
        // 110 in floating point. A user scale that is not on the list leaves every entry
        // unchecked.
        if (HasUserScale() && RoundToPixel(mUserScale * 100.0) == size) {
            item.flags |= kItemChecked;
        }
    }
    // The menu may take the button's release. A capture left in place would then send every later
    // hit test to the pressed control.
    ReleasePointerCapture();
    const IChoiceMenu* top = menu.get();
    OpenChoiceMenu(std::move(menu), IRectangle{windowX, windowY, windowX + 1, windowY + 1},
                   [this, top](const IChoiceMenu* chosen) {
                       // top is used only to compare identities and is not dereferenced. A
                       // dismissed menu gives null and ends here too, as does entry 1, the
                       // separator.
                       if (chosen != top || chosen->chosenIndex == 1) {
                           return;
                       }
                       const int index = chosen->chosenIndex;
                       // Entry 0 is the automatic size and the sizes start at entry 2, after the
                       // separator: entry 4 is kMenuSizes[2], 125, and gives 1.25. Changing the
                       // order of the entries above means changing this offset.
                       ChooseUserScale(index == 0 ? 0.0 : kMenuSizes[index - 2] / 100.0);
                   });
}

double IGraphics::ScaleToFit(int width, int height) const {
    const double byWidth = static_cast<double>(width) / mWidth;
    const double byHeight = static_cast<double>(height) / mHeight;
    // A size of the layout's shape (as the constraint makes them) gives back exactly that size.
    const double larger = std::max(byWidth, byHeight);
    // Rounding makes the two ratios of a well-shaped window differ slightly. For a 100 by 333
    // layout in 125 by 417 they are 1.25 and about 1.2523; the larger gives back 125 by 417, the
    // smaller only 125 by 416. For 200 by 333 the test fails, and the smaller ratio, 1.0, keeps
    // the layout inside the window.
    const bool exact = RoundToPixel(mWidth * larger) == width && RoundToPixel(mHeight * larger) == height;
    const double scale = exact ? larger : std::min(byWidth, byHeight);
    return std::clamp(std::isfinite(scale) ? scale : 1.0, kMinScale, kMaxScale);
}

void IGraphics::ConstrainWindowSize(int& width, int& height) const {
    const double byWidth = static_cast<double>(width) / mWidth;
    const double byHeight = static_cast<double>(height) / mHeight;
    // The side that moved further from the current scale leads, so dragging either edge works. A
    // 600 by 400 layout at scale 1 pulled to 900 by 420 has ratios 1.5 and 1.05, so the width
    // decides and the height becomes 600. A tie goes to the width.
    double scale = std::fabs(byWidth - mScale) >= std::fabs(byHeight - mScale) ? byWidth : byHeight;
    scale = std::clamp(std::isfinite(scale) ? scale : mScale, kMinScale, kMaxScale);
    width = RoundToPixel(mWidth * scale);
    height = RoundToPixel(mHeight * scale);
}

int IGraphics::WindowWidth() const {
    return mScale == 1.0 ? mWidth : RoundToPixel(mWidth * mScale);
}

int IGraphics::WindowHeight() const {
    return mScale == 1.0 ? mHeight : RoundToPixel(mHeight * mScale);
}

IRectangle IGraphics::ToWindow(const IRectangle& logical) const {
    if (mScale == 1.0 || logical.Empty()) {
        return logical;
    }
    // The size is rounded by itself and not from the right edge, so that equal controls stay equal
    // wherever they lie. At 1.25 a width of 10 is 13 pixels at any position, while rounding both
    // edges would give 13 at left 1 but 12 at left 2. PrepareScaledImage rounds frame sizes the
    // same way, so images fit their rectangles.
    const int left = RoundToPixel(logical.left * mScale);
    const int top = RoundToPixel(logical.top * mScale);
    return {left, top, left + RoundToPixel(logical.Width() * mScale),
            top + RoundToPixel(logical.Height() * mScale)};
}

int IGraphics::ToLogical(int windowCoordinate) const {
    if (mScale == 1.0) {
        return windowCoordinate;
    }
    // Converts the centre of the window pixel: at scale 2, pixels 10 and 11 both give 5. The floor
    // keeps positions left of the window negative, where truncation would turn -1 into 0, a point
    // inside the editor.
    return static_cast<int>(std::floor((windowCoordinate + 0.5) / mScale));
}

// At scale 1 there is no entry, and DrawBitmap falls back to the original. LoadImageStrip keeps
// the frame count at 1 or more, which the divisions below need.
void IGraphics::PrepareScaledImage(const ImageRecord& record) {
    if (mScale == 1.0 || record.bitmap == nullptr) {
        return;
    }
    const raster::Bitmap& original = *record.bitmap;
    const int frames = record.frameCount;
    const bool across = record.framesHorizontal;
    const int frameWidth = across ? original.Width() / frames : original.Width();
    const int frameHeight = across ? original.Height() : original.Height() / frames;
    // A strip with more frames than pixels along its axis has a frame size of 0 and gets no scaled
    // copy.
    if (frameWidth <= 0 || frameHeight <= 0) {
        return;
    }
    // Each frame is scaled on its own, so that all frames come out equal and start on whole
    // pixels. Three frames of 33 pixels at 1.5 become 3 times 50, 150 pixels, where scaling the 99
    // as a whole would give 149. The lower limit of 1 keeps thin images visible.
    const int scaledWidth = std::max(RoundToPixel(frameWidth * mScale), 1);
    const int scaledHeight = std::max(RoundToPixel(frameHeight * mScale), 1);
    // Holds references to this method's locals, so it must not be kept beyond the Get call below.
    const auto make = [&]() -> std::unique_ptr<raster::Bitmap> {
        const int factor = VariantFactorFor(mScale);
        std::unique_ptr<raster::Bitmap> variant;
        if (factor > 1) {
            variant = LoadPlatformBitmap(ScaledResourceId(record.resourceId, factor),
                                         VariantName(record.name, factor).c_str());
            // The frame arithmetic below relies on the variant being an exact multiple: for a 40
            // by 80 original the double one must be 80 by 160. Any other size is dropped and the
            // original used in its place.
            if (variant != nullptr && (variant->Width() != original.Width() * factor ||
                                       variant->Height() != original.Height() * factor)) {
                variant.reset();
            }
        }
        // Without its variant an image is enlarged from its own size: soft, but in place.
        const int used = variant != nullptr ? factor : 1;
        // When the scale lands exactly on the variant's size, as 2.0 does with the double one, its
        // pixels are used as they are and no resampling softens them.
        if (variant != nullptr && scaledWidth == frameWidth * used && scaledHeight == frameHeight * used) {
            return variant;
        }
        const raster::Bitmap& source = variant != nullptr ? *variant : original;
        auto scaled = std::make_unique<raster::Bitmap>(across ? scaledWidth * frames : scaledWidth,
                                                       across ? scaledHeight : scaledHeight * frames, 0u);
        for (int frame = 0; frame < frames; ++frame) {
            // The source may have a remainder, so its frame starts come from FrameOffset, as when
            // drawing. The destination has none by construction, and there a plain multiple is
            // exact.
            const int start = FrameOffset(across ? source.Width() : source.Height(), frame, frames);
            const raster::SourceRect rect =
                across ? raster::SourceRect{start, 0, start + frameWidth * used, source.Height()}
                       : raster::SourceRect{0, start, source.Width(), start + frameHeight * used};
            raster::Resample(source, rect, *scaled, across ? frame * scaledWidth : 0,
                             across ? 0 : frame * scaledHeight, scaledWidth, scaledHeight);
        }
        return scaled;
    };
    std::shared_ptr<const raster::Bitmap> scaled =
        IScaledBitmapCache::Instance().Get(record.resourceId, scaledWidth, scaledHeight, make);
    if (scaled != nullptr) {
        mScaledImages.push_back(
            {record.bitmap, std::move(scaled), frameWidth, frameHeight, scaledWidth, scaledHeight});
    }
}

const IGraphics::ScaledImage* IGraphics::FindScaledImage(const raster::Bitmap* source) const {
    for (const ScaledImage& image : mScaledImages) {
        if (image.source == source) {
            return &image;
        }
    }
    return nullptr;
}

// Entries are keyed by the base font, so styles that share a cached font also share the scaled
// one. The returned pointer belongs to mScaledFonts and is valid until the scale changes.
raster::Font* IGraphics::ScaledFontFor(ITextStyle& style) {
    const raster::Font* base = style.cachedFont != nullptr ? style.cachedFont : GetCachedFont(style);
    if (base == nullptr) {
        return nullptr;
    }
    for (const ScaledFont& entry : mScaledFonts) {
        if (entry.base == base) {
            return entry.font.get();
        }
    }
    std::unique_ptr<raster::Font> font = MakeStyleFont(style, std::max(RoundToPixel(style.size * mScale), 1));
    if (font == nullptr) {
        return nullptr;
    }
    mScaledFonts.push_back({base, std::move(font)});
    return mScaledFonts.back().font.get();
}

// Timer and drawing ------------------------------------------------------------------------------------

IRectangle IGraphics::OnTimerTick() {
    // The parameters' values reach the controls first and the idle ticks follow; both can make
    // controls dirty, so the area is collected only afterwards. The returned rectangle is in
    // window pixels and empty when there is nothing to redraw.
    mPlugin.UpdateEditorControls();
    // Controls that follow something of their own (the meters) look at it now.
    for (const auto& control : mControls) {
        control->OnIdleTick();
    }
    IRectangle area;
    CollectDirtyArea(area);
    // The dirty controls' own areas, so that drawing this tick's area redraws only them (two small areas
    // far apart, a knob and the display, need not redraw everything between them).
    mTickAreas.clear();
    mTickAreas.reserve(mControls.size());
    mDrawParts.reserve(mControls.size());
    for (const auto& control : mControls) {
        if (control->IsDirty()) {
            mTickAreas.push_back(ToWindow(control->Rect()));
        }
    }
    mTickArea = area;
    return area;
}

// Adds to the rectangle passed in and does not clear it, so a caller that wants only the dirty
// area has to start with an empty one.
bool IGraphics::CollectDirtyArea(IRectangle& area) {
    bool dirty = false;
    for (const auto& control : mControls) {
        if (control->IsDirty()) {
            area = area.Union(ToWindow(control->Rect()));
            dirty = true;
        }
    }
    return dirty;
}

bool IGraphics::DrawArea(const IRectangle& area) {
    if (mControls.empty()) {
        return true;
    }
    // The area of the last tick is drawn as the dirty controls' areas it is made of; any other area (an
    // exposed part of the window) whole.
    // Kept between frames, so that a frame allocates nothing once the first has been drawn.
    std::vector<IRectangle>& parts = mDrawParts;
    parts.clear();
    // Only an exact match uses the parts. A rectangle that differs from the tick's, even by a
    // pixel, is drawn whole, because the parts need not cover it.
    if (area == mTickArea && !mTickAreas.empty()) {
        // A part inside another is drawn with it.
        const auto inside = [](const IRectangle& a, const IRectangle& b) {
            return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
        };
        for (std::size_t i = 0; i < mTickAreas.size(); ++i) {
            bool covered = false;
            for (std::size_t j = 0; j < mTickAreas.size() && !covered; ++j) {
                // Of two identical areas only the first is kept. Without the index test each would
                // count as covered by the other, and neither would be drawn.
                covered = j != i && inside(mTickAreas[i], mTickAreas[j]) &&
                          (mTickAreas[i] != mTickAreas[j] || j < i);
            }
            if (!covered) {
                parts.push_back(mTickAreas[i]);
            }
        }
    } else {
        parts.push_back(area);
    }
    // The parts serve one drawing only: a later exposure of the same rectangle must be drawn
    // whole, not as the areas of controls that were dirty earlier.
    mTickArea = {};
    mTickAreas.clear();
    for (const IRectangle& part : parts) {
        mDrawArea = part.Intersection(area);
        if (mDrawArea.Empty()) {
            continue;
        }
        for (const auto& control : mControls) {
            // Clean controls that touch the part are drawn as well, in list order from the
            // background up, because what lies beneath or above a dirty control has to be composed
            // again. DrawBitmap clips to mDrawArea, which keeps images inside the part.
            if (!control->IsHidden() && mDrawArea.Intersects(ToWindow(control->Rect()))) {
                control->Draw(*this);
            }
        }
    }
    mDrawArea = area;
    for (const auto& control : mControls) {
        control->MarkClean();
    }
    return PaintToWindow(area);
}

bool IGraphics::DrawBitmap(const IBitmapStrip& strip, const IRectangle& destination, int sourceX, int sourceY,
                           const IBlendMode* blend) {
    if (strip.bitmap == nullptr) {
        return true;
    }
    const raster::Bitmap* image = strip.bitmap;
    IRectangle target = destination;
    int limitX = image->Width();
    int limitY = image->Height();
    if (mScale != 1.0) {
        target = ToWindow(destination);
        if (const ScaledImage* scaled = FindScaledImage(strip.bitmap)) {
            // The same place in the image made for the scale, reading no further than the frame's end.
            const auto place = [](int offset, int frame, int scaledFrame, int& limit) {
                // With frames of 100 pixels scaled to 125, offset 250 lies in frame 2: that frame
                // starts at 250, the remaining 50 become 63 after rounding, and the result is 313.
                // The limit becomes 375, the end of that frame, so rounding cannot pull in pixels
                // of the next one.
                const int index = offset >= 0 ? offset / frame : 0;
                limit = std::min(limit, (index + 1) * scaledFrame);
                return index * scaledFrame +
                       RoundToPixel(static_cast<double>(offset - index * frame) * scaledFrame / frame);
            };
            image = scaled->bitmap.get();
            limitX = image->Width();
            limitY = image->Height();
            sourceX = place(sourceX, scaled->frameWidth, scaled->scaledFrameWidth, limitX);
            sourceY = place(sourceY, scaled->frameHeight, scaled->scaledFrameHeight, limitY);
        }
    }
    const IRectangle r = target.Intersection(mDrawArea);
    if (r.Empty()) {
        return true;
    }
    // Whatever the clip cuts from the target's left or top is skipped in the source too: a target
    // at 10 clipped at 14 starts reading 4 pixels further in. The limits stop reading at the
    // image's or frame's end when the target is larger.
    const raster::SourceRect source{sourceX + r.left - target.left, sourceY + r.top - target.top,
                                    std::min(sourceX + r.right - target.left, limitX),
                                    std::min(sourceY + r.bottom - target.top, limitY)};
    // Without a blend mode the image is drawn with its alpha at full opacity. kBlendNone also
    // lands on alpha, but with the mode's own weight.
    raster::BlitMode mode = raster::BlitMode::kAlpha;
    float opacity = 1.0f;
    if (blend != nullptr) {
        opacity = blend->weight;
        switch (blend->method) {
        case kBlendCopy:
            mode = raster::BlitMode::kCopy;
            break;
        case kBlendAdd:
            mode = raster::BlitMode::kAdd;
            break;
        case kBlendColorDodge:
            mode = raster::BlitMode::kColorDodge;
            break;
        default:
            mode = raster::BlitMode::kAlpha;
            break;
        }
    }
    raster::Blit(mDrawBitmap, r.left, r.top, *image, source, opacity, mode);
    return true;
}

bool IGraphics::DrawBitmapFrame(const IBitmapStrip& strip, const IRectangle& rect, int frame,
                                const IBlendMode* blend) {
    int sourceX = 0;
    int sourceY = 0;
    // Frames count from 1, as FrameForValue returns them, so frame 3 of 4 in a 100-pixel strip
    // starts at 50. Frame 1 and anything below it draw from the start.
    if (strip.frameCount >= 2 && frame >= 2) {
        (strip.framesHorizontal ? sourceX : sourceY) =
            FrameOffset(strip.framesHorizontal ? strip.width : strip.height, frame - 1, strip.frameCount);
    }
    return DrawBitmap(strip, rect, sourceX, sourceY, blend);
}

bool IGraphics::DrawText(ITextStyle& style, std::string_view text, const IRectangle& rect) {
    if (text.empty()) {
        return true;
    }
    // At scale 1 the style's shared font serves directly and is looked up only on first use. At
    // any other scale the editor's own font of the scaled height replaces it.
    raster::Font* font = mScale != 1.0                 ? ScaledFontFor(style)
                         : style.cachedFont != nullptr ? style.cachedFont
                                                       : GetCachedFont(style);
    if (font == nullptr) {
        return false;
    }
    const IRectangle box = ToWindow(rect);
    raster::TextLayout layout;
    layout.left = box.left;
    layout.top = box.top;
    layout.right = box.right;
    layout.bottom = box.bottom;
    layout.align = style.align == kAlignNear  ? raster::TextAlign::kNear
                   : style.align == kAlignFar ? raster::TextAlign::kFar
                                              : raster::TextAlign::kCenter;
    raster::DrawText(mDrawBitmap, *font, text, layout, style.colour.Packed());
    return true;
}

int IGraphics::FrameForValue(double v, int frameCount) {
    if (frameCount < 2) {
        return 1;
    }
    // With 101 frames 0.5 gives frame 51 and 1.0 gives 101. The limits are checked while the
    // number is still a double, so a huge value cannot overflow the conversion to int; the negated
    // comparison also sends NaN to frame 1.
    const double frame = 1.0 + std::floor(0.5 + v * (frameCount - 1));
    if (!(frame >= 1.0)) {
        return 1;
    }
    return frame > frameCount ? frameCount : static_cast<int>(frame);
}

IChoiceMenu* IGraphics::ShowChoiceMenu(IChoiceMenu& /*menu*/, const IRectangle& /*rect*/) {
    return nullptr;
}

void IGraphics::OpenChoiceMenu(std::unique_ptr<IChoiceMenu> menu, const IRectangle& rect,
                               ChoiceMenuDone done) {
    // Runs to the end before returning: done is called once, with null when nothing was chosen,
    // and the menu is destroyed afterwards. The callback must therefore not keep the pointer it
    // gets.
    const IChoiceMenu* chosen = menu ? ShowChoiceMenu(*menu, rect) : nullptr;
    if (done) {
        done(chosen);
    }
}

// Prompts ----------------------------------------------------------------------------------------------

void IGraphics::PromptForParameterValue(IControl* control, const IParameter* parameter,
                                        const IRectangle& rect) {
    if (control == nullptr || parameter == nullptr || rect.Empty()) {
        return;
    }
    const auto texts = parameter->DisplayTexts();
    const IParameterKind kind = parameter->Kind();
    // Parameters with named values get a menu; all others, including a bool without texts, get a
    // text field further down.
    if (kind == kParamEnum || (kind == kParamBool && !texts.empty())) {
        auto menu = std::make_unique<IChoiceMenu>();
        char current[kParamTextSize] = {};
        parameter->GetValueText(current, sizeof(current));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const char* text = parameter->FindDisplayText(static_cast<double>(i));
            IChoiceMenuItem& item = menu->AddItem(text != nullptr ? text : "");
            if (item.text == current) {
                item.flags |= kItemChecked;
            }
        }
        // The choice may arrive after this method has returned, so the control and the parameter
        // must outlive the menu. An entry's position is also its plain value, as the loop above
        // built it, limited to the parameter's range before it is normalized.
        OpenChoiceMenu(std::move(menu), ToWindow(rect),
                       [this, control, parameter](const IChoiceMenu* chosen) {
                           if (chosen == nullptr) {
                               return;
                           }
                           const double index = std::clamp(static_cast<double>(chosen->chosenIndex),
                                                           parameter->Minimum(), parameter->Maximum());
                           // Chosen inside the press that opened the menu, the change belongs to the press's
                           // gesture; chosen after it (a menu that stays open on its own) it is a user edit
                           // of its own.
                           const int param = control->ParamIndex();
                           const bool ownGesture = param >= 0 && param != mPressGesture;
                           if (ownGesture) {
                               mPlugin.BeginParameterGesture(param);
                           }
                           control->SetValueFromUser(parameter->NormalizeValue(index));
                           if (ownGesture) {
                               mPlugin.EndParameterGesture(param);
                           }
                       });
        return;
    }
    char text[kParamTextSize] = {};
    FormatPlainValueText(*parameter, parameter->Value(), text, sizeof(text));
    if (mScale == 1.0) {
        OpenTextEntry(*control, control->TextStyle(), rect, text, parameter);
        return;
    }
    // The field shows its text at the size the control draws it.
    ITextStyle style = control->TextStyle();
    style.size = std::max(RoundToPixel(style.size * mScale), 1);
    // The copied pointer still refers to the font of the unscaled size; clearing it makes the next
    // lookup use the new height.
    style.cachedFont = nullptr;
    OpenTextEntry(*control, style, ToWindow(rect), text, parameter);
}

void IGraphics::ApplyTextEntry(IControl& control, const IParameter* parameter, std::string_view text) {
    // Without a parameter there is nothing to parse, and the control gets the text as typed.
    if (parameter == nullptr) {
        control.OnTextEntered(text);
        return;
    }
    // Text that names no value changes nothing: a guess (0, or the digits without their separator) could
    // jump a gain to its far end.
    std::optional<double> value;
    const IParameterKind kind = parameter->Kind();
    if (kind == kParamBool || kind == kParamEnum) {
        for (const IDisplayText& entry : parameter->DisplayTexts()) {
            // The text must equal a display text exactly, including its case.
            if (text == entry.text) {
                value = entry.value;
                break;
            }
        }
    } else {
        value = ReadTypedNumber(text);
        // Such a parameter shows its value with the opposite sign, so a typed 6 stands for -6 and
        // is turned back before normalizing.
        if (value && parameter->NegateDisplay()) {
            *value = -*value;
        }
    }
    if (!value) {
        control.MarkDirty(false);
        return;
    }
    // A typed value is a user edit of its own, applied after the press that opened the field has ended
    // its gesture: the host hears it inside a begin and an end of its own.
    const int index = control.ParamIndex();
    IEditorDelegate& plugin = control.GetPlugin();
    if (index >= 0) {
        plugin.BeginParameterGesture(index);
    }
    control.SetValueFromUser(parameter->NormalizeValue(*value));
    if (index >= 0) {
        plugin.EndParameterGesture(index);
    }
}

// Judges single characters only, so a string like "1-2" can still be typed; whether the whole
// names a value is decided in ApplyTextEntry. Both decimal separators pass, but only for a double.
bool IGraphics::IsTextEntryCharAllowed(const IParameter* parameter, char c) {
    if (parameter == nullptr || parameter->Kind() == kParamNone) {
        return true;
    }
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') {
        return true;
    }
    return (c == '.' || c == ',') && parameter->Kind() == kParamDouble;
}

// Pointer and keys -------------------------------------------------------------------------------------

int IGraphics::HitTest(int x, int y) const {
    // During a press the captured control is the answer wherever the pointer is, so a drag can
    // leave its rectangle and the release still reaches it.
    if (mMouseCapture >= 0) {
        return mMouseCapture;
    }
    // Searches from the topmost control down. Hidden and greyed ones are passed over, so the
    // pointer reaches whatever lies beneath them.
    for (int i = NumControls() - 1; i >= 0; --i) {
        const IControl& control = *mControls[static_cast<std::size_t>(i)];
        if (!control.IsHidden() && !control.IsGreyed() && control.HitTest(x, y)) {
            return i;
        }
    }
    return -1;
}

// Accepts the -1 that HitTest gives for no control and returns null for it.
IControl* IGraphics::GetControl(int index) const {
    if (index < 0 || index >= NumControls()) {
        return nullptr;
    }
    return mControls[static_cast<std::size_t>(index)].get();
}

// Leaves mPressGesture alone: a begun gesture must still be ended through EndPressGesture, or the
// host would never hear its end.
void IGraphics::ReleasePointerCapture() {
    mMouseCapture = -1;
    mLastMouseX = -1;
    mLastMouseY = -1;
}

void IGraphics::OnMouseDown(int windowX, int windowY, const IMouseKeys& keys) {
    const int x = ToLogical(windowX);
    const int y = ToLogical(windowY);
    // A press while another one still holds the pointer (a second button) ends that one's gesture.
    if (mMouseCapture >= 0) {
        EndPressGesture();
    }
    mPressGesture = -1;
    // Has to come before the hit test, which would otherwise return the control of the previous
    // press.
    ReleasePointerCapture();
    const int index = HitTest(x, y);
    if (index < 0) {
        return;
    }
    IControl* control = GetControl(index);
    mMouseCapture = index;
    mLastMouseX = x;
    mLastMouseY = y;
    const int param = control->ParamIndex();
    // The menu is placed in window pixels, so the unconverted position is passed on. A background
    // that is bound to a parameter does not get this menu.
    if (keys.right && index == 0 && param < 0 && mHasBackground) {
        ShowSizeMenu(windowX, windowY);
        return;
    }
    // The host's menu may take the release, so the capture is dropped first and no gesture is
    // begun. Without such a menu a right click goes on as an ordinary press.
    if (keys.right && mPlugin.HasHostParameterMenu() && param >= 0) {
        ReleasePointerCapture();
        mPlugin.ShowHostParameterMenu(param, windowX, windowY);
        return;
    }
    // The gesture opens before the control sees the press, so that a value changed in its handler
    // already lies inside it.
    BeginPressGesture(param);
    control->OnMouseDown(x, y, keys);
}

void IGraphics::OnMouseUp(int windowX, int windowY, const IMouseKeys& keys) {
    const int x = ToLogical(windowX);
    const int y = ToLogical(windowY);
    // Taken while the capture still holds, so that the pressed control gets the release. The
    // gesture ends only after the control's handler, which may still change the value.
    const int index = HitTest(x, y);
    ReleasePointerCapture();
    if (IControl* control = GetControl(index)) {
        control->OnMouseUp(x, y, keys);
    }
    // Only the gesture a press began ends here, whichever control is under the pointer now.
    EndPressGesture();
}

void IGraphics::BeginPressGesture(int param) {
    mPressGesture = param;
    if (param >= 0) {
        mPlugin.BeginParameterGesture(param);
    }
}

// Clearing the index makes a second call harmless, so each begin gets at most one end from here.
void IGraphics::EndPressGesture() {
    if (mPressGesture >= 0) {
        mPlugin.EndParameterGesture(mPressGesture);
        mPressGesture = -1;
    }
}

// Ends a press without its release: the host hears the end of the gesture, but the control gets no
// OnMouseUp.
void IGraphics::AbandonPress() {
    ReleasePointerCapture();
    EndPressGesture();
}

void IGraphics::OnMouseDrag(int windowX, int windowY, const IMouseKeys& keys) {
    // Logical positions, so a drag moves a control by the same amount at every scale.
    const int x = ToLogical(windowX);
    const int y = ToLogical(windowY);
    IControl* control = GetControl(mMouseCapture);
    if (control == nullptr) {
        return;
    }
    const int dx = x - mLastMouseX;
    const int dy = y - mLastMouseY;
    // At larger scales several window pixels share one logical position, so small moves end here.
    // The last position stays as it was, and the movement counts once it reaches the next logical
    // pixel.
    if (dx == 0 && dy == 0) {
        return;
    }
    mLastMouseX = x;
    mLastMouseY = y;
    control->OnMouseDrag(x, y, dx, dy, keys);
}

bool IGraphics::OnMouseDoubleClick(int windowX, int windowY, const IMouseKeys& keys) {
    const int x = ToLogical(windowX);
    const int y = ToLogical(windowY);
    ReleasePointerCapture();
    mPressGesture = -1;
    const int index = HitTest(x, y);
    IControl* control = GetControl(index);
    if (control == nullptr) {
        return false;
    }
    const int param = control->ParamIndex();
    // True tells the caller that the double-click became a press, with capture and gesture open
    // until the release; false means that nothing is held.
    if (control->DoubleClickAsSingle()) {
        // A press: its gesture ends with the release, as OnMouseDown's does.
        mMouseCapture = index;
        mLastMouseX = x;
        mLastMouseY = y;
        BeginPressGesture(param);
        control->OnMouseDown(x, y, keys);
        return true;
    }
    // The change a double-click makes is a user edit of its own, inside a begin and an end.
    if (param >= 0) {
        mPlugin.BeginParameterGesture(param);
    }
    control->OnMouseDoubleClick(x, y, keys);
    if (param >= 0) {
        mPlugin.EndParameterGesture(param);
    }
    return false;
}

void IGraphics::OnMouseWheel(int windowX, int windowY, const IMouseKeys& keys, int steps) {
    const int x = ToLogical(windowX);
    const int y = ToLogical(windowY);
    IControl* control = GetControl(HitTest(x, y));
    if (control == nullptr) {
        return;
    }
    // A turn of the wheel is a user edit of its own: the host hears it inside a begin and an end, unless
    // it comes during a press, whose gesture is already open.
    const int param = mMouseCapture < 0 ? control->ParamIndex() : -1;
    if (param >= 0) {
        mPlugin.BeginParameterGesture(param);
    }
    control->OnMouseWheel(x, y, keys, steps);
    if (param >= 0) {
        mPlugin.EndParameterGesture(param);
    }
}

bool IGraphics::OnMouseHover(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {
    return kHandleMouseOver;
}

void IGraphics::OnMouseLeave() {
    for (const auto& control : mControls) {
        control->OnMouseLeave();
    }
    mMouseOver = -1;
}

bool IGraphics::OnKeyDown(int windowX, int windowY, int keyCode) {
    const int x = ToLogical(windowX);
    const int y = ToLogical(windowY);
    const int index = HitTest(x, y);
    // Index 0 is left out so that keys pressed over the background go to the catcher. A control
    // above it has the final say: when it returns false, the catcher is not asked.
    if (index >= 1) {
        return GetControl(index)->OnKeyDown(x, y, keyCode);
    }
    if (mKeyCatcher) {
        return mKeyCatcher->OnKeyDown(x, y, keyCode);
    }
    return false;
}

} // namespace cindermill

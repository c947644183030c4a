#pragma once

#include "core/IEditorLink.h"

namespace cindermill {

// The editor's graphics context: the drawing surface and owner of the editor's controls. The plug-in core
// holds it through IEditorLink; a window system provides the concrete class.
class IGraphics : public IEditorLink {
public:
    IGraphics() = default;
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;
    ~IGraphics() override;

    void SetControlsFromParameter(int paramIndex, double value, bool isNormalized) override;
    void CreateDrawBitmaps() override;
    void MarkAllControlsDirty() override;
};

} // namespace cindermill

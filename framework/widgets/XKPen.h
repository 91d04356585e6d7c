// XKPen: a brush that paints by stamping one image along lines, Bezier curves and smoothed chains
// of points, a fixed distance (the draw step) apart, each stamp optionally with its own colour,
// rotation and size.
//
// A pen draws into whatever render texture is open when it is called; the painting canvas
// (XKCanvas.h) opens its surfaces around every drawing step. During a continuous line a pen may
// open a surface of its own (`setDrawContinuousLineRender`) around each drawing call.
//
// Stroke state: a drawing call (or beginDrawContinuousLine) raises the step depth; the call that
// raises it from 0 starts a new stroke, whose first call stamps at its own start point. While the
// depth stays above 0 (all of a continuous line), the stamps of successive calls keep their spacing:
// the remainder of one call is carried into the next as the distance from the last stamp.
//
// Render modes (XKCanvas::isUseRenderQueueMode): queued, every stamp is a queued quad of its own
// pooled brush sprite until the canvas flushes the renderer and resets the pool index; immediate,
// every stamp is drawn at once with the one brush sprite.
//
// The pen node itself draws nothing; brush sprites are not its children, and the pen's transform
// plays no part in where stamps land (they use the model-view in force at the call).
//
// Contents: creation and cloning; appearance; colours; drawing; fields.
#pragma once

#include "framework/services/XKUtils.h"

#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class RenderTexture;
class Texture2D;
} // namespace eng
class XKPenSprite;

class XKPen : public eng::Node {
  public:
    // ---- creation and cloning ----------------------------------------------------------------
    // Null when the brush image cannot be loaded.
    static XKPen* create(const char* file);
    XKPen();
    ~XKPen() override;
    virtual bool initWithFile(const char* file);
    // A single pen with the same brush image, size, random size range, colour, opacity, brush
    // rotation, blend function and draw step (also for a double pen). Autoreleased; null on failure.
    virtual XKPen* clone();

    // Draws nothing as a node.
    void draw(eng::Renderer*, const eng::Mat4&, uint32_t) override {}

    // ---- appearance: setters change every pooled brush, getters read the first --------------------
    void setPenColor(const eng::Rgb8& color);
    eng::Rgb8 getPenColor() const;
    void setPenOpacity(unsigned char opacity);
    unsigned char getPenOpacity() const;
    void setPenRotate(float degrees);
    float getPenRotation() const;
    // Scale of the brush image; also the random size range's both ends.
    virtual void setPenSize(float scale);
    virtual float getPenSize() const;
    // Each stamp gets a scale in [min, max] when they differ; equal ends are setPenSize(min).
    void setRandomPenSize(float min, float max);
    float getRandomPenSizeMin() const { return m_randomSizeMin; }
    float getRandomPenSizeMax() const { return m_randomSizeMax; }
    // The brush's larger side at its scale, truncated.
    int getPenTextureSize() const;
    void setPenBlendMode(const eng::BlendFunc& blend);
    eng::BlendFunc getPenBlendMode() const;
    // Erasing stamps remove the picture where the brush is opaque (ZERO, ONE_MINUS_SRC_ALPHA);
    // painting ones are ONE, ONE_MINUS_SRC_ALPHA.
    void setPenEraserMode(bool eraser);
    void setAntiAliasTexParameters();
    // Canvas units between stamps; values of 0 or less are ignored.
    virtual void setDrawStep(int step);
    int getDrawStep() const { return m_drawStep; }
    // Each stamp turned by a random angle in [-range + 1, range] degrees; a range of 0 or less
    // turns nothing.
    void setRandomPenRotate(bool on, int range);
    // Each stamp turned along the stroke's direction.
    void setPenAutoRotate(bool on) { m_autoRotate = on; }
    bool isPenAutoRotate() const { return m_autoRotate; }
    const std::string& getPenImageFileName() const { return m_fileName; }
    virtual bool isDoublePen() const { return false; }

    // ---- colours -------------------------------------------------------------------------------
    void setPenColorArray(const std::vector<eng::Rgb8>& colors);
    void setRandomPenColorEveryPoint(bool on) { m_randomColorEveryPoint = on; }
    bool isRandomPenColorEveryPoint() const { return m_randomColorEveryPoint; }
    // Stamps walk through the colour list, `steps` stamps a transition (at least 1); starts at a
    // random place when switched on.
    void setSmoothPenColorEveryPoint(bool on, int steps);
    bool isSmoothPenColorEveryPoint() const { return m_smoothColorEveryPoint; }
    // An entry of the list, or a random colour without one.
    eng::Rgb8 getPenRandomColor() const;
    virtual void randomPenColor();
    void randomSmoothPenColor();
    // Advances the walk one stamp and answers its colour; white without colours.
    eng::Rgb8 getNextSmoothPenColor();
    // Jumps the walk and colours the pen; nothing without colours.
    void setSmoothPenColor(long long index, long long step);
    int getSmoothColorIndex() const { return m_smoothColorIndex; }
    int getSmoothColorStep() const { return m_smoothColorStep; }
    virtual void backupPenColor();
    virtual void restorePenColor();

    // ---- drawing (into the render texture open at the call) ----------------------------------------
    void beginDraw();
    void endDraw();
    void beginDrawStep();
    void endDrawStep();
    virtual void beginDrawContinuousLine();
    virtual void endDrawContinuousLine();
    bool isDrawContinuousLine() const { return m_drawingContinuousLine; }
    // Not owned; opened by the pen around each drawing call of a continuous line.
    void setDrawContinuousLineRender(eng::RenderTexture* render) { m_lineRender = render; }
    eng::RenderTexture* getDrawContinuousLineRender() const { return m_lineRender; }
    virtual void drawLine(const eng::Vec2& from, const eng::Vec2& to);
    virtual void drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p3);
    virtual void drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c, const eng::Vec2& p2);
    // A smooth curve through the points; smoothness 0 picks each corner's tension from its angle.
    // A list whose first point equals its last is drawn as a closed loop. The list is not changed.
    virtual void drawSmoothLine(const XKUtils::PointList* points, float smoothness);
    virtual void resetBatchIndex();

    // For tests and the canvas.
    size_t getBrushPoolSize() const { return m_brushSprites.size(); }
    int getBatchIndex() const { return m_batchIndex; }
    const eng::Vec2& getLastStamp() const { return m_lastStamp; }
    unsigned getStepDepth() const { return m_stepDepth; }
    XKPenSprite* getBrushSprite() const { return m_brushSprite; }
    XKPenSprite* getBrushAt(size_t index) const { return m_brushSprites.at(index); }

  protected:
    // Steps 1-4 of a stamped line, without opening a drawing step.
    void lineWalk(const eng::Vec2& from, const eng::Vec2& to);
    void _drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p3);
    void _drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c, const eng::Vec2& p2);
    // One stamp at position, turned (auto rotation) along from -> to.
    void _visitSprite(const eng::Vec2& position, const eng::Vec2& from, const eng::Vec2& to);
    XKPenSprite* takeBrush();
    eng::Rgb8 smoothColorAt(int index, int step) const;
    int smoothSteps() const { return m_smoothColorSteps < 1 ? 1 : m_smoothColorSteps; }

  private:
    std::string m_fileName;
    XKPenSprite* m_brushSprite = nullptr;       // also entry 0 of the pool
    eng::RefVector<XKPenSprite> m_brushSprites; // one reference each
    int m_batchIndex = -1;
    eng::Vec2 m_lastStamp;
    bool m_firstStamp = false;
    int m_drawStep = 1;
    unsigned m_stepDepth = 0;
    bool m_randomColorEveryPoint = false;
    std::vector<eng::Rgb8> m_penColors;
    bool m_smoothColorEveryPoint = false;
    int m_smoothColorSteps = 1;
    int m_smoothColorIndex = 0;
    int m_smoothColorStep = 0;
    eng::Rgb8 m_backupColor;
    int m_backupSmoothColorIndex = 0;
    int m_backupSmoothColorStep = 0;
    bool m_drawingContinuousLine = false;
    eng::RenderTexture* m_lineRender = nullptr;
    bool m_randomRotate = false;
    int m_randomRotateRange = 0;
    bool m_autoRotate = false;
    bool m_autoRotatePending = false;
    float m_randomSizeMin = 1;
    float m_randomSizeMax = 1;
};
